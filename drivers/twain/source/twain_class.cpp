// The capability state at construction: nothing pending, both stored frames
// zero.

#include "twain_class.h"

TWAINClass::TWAINClass() = default;
