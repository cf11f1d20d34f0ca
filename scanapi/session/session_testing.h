#pragma once
// The answers a test has a session give for a setting's value
// (zrq_test_setting_report, include/zrq/testing.h); nothing changes while
// no test has asked for one.

#include <optional>

#include "zerr.h"
#include "win/types.h"

namespace zrq::session::testing {

// The status a read of the value (index 0) answers in place of the session's.
std::optional<ZERR> get_status(HANDLE session, DWORD id, LONG index);
// After a read of the value that succeeded: the reported value over it.
void get_value(HANDLE session, DWORD id, LONG index, DWORD size, void* out);
// The status a write of the value answers, nothing written.
std::optional<ZERR> set_status(HANDLE session, DWORD id, LONG index);
// Ends the reports of a session that closes.
void forget(HANDLE session);

}  // namespace zrq::session::testing
