// The identity of one test module library, from its build definitions.

#include "identity.h"

const TestIdentity kIdentity = {ZV_TEST_NAME, ZV_TEST_DESCRIPTION, ZV_TEST_DIGIT, ZV_TEST_FAILURE};
