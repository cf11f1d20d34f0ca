#pragma once
// A fault the tests can plant in the next handler call, to see what the
// entry makes of an exception that is not a refusal (test_hooks.cpp).

namespace zivrads {

// Throws a plain C++ exception when the tests armed one, once.
void RaiseTestFaultIfArmed();

// Counts a DSM_Msg call, for the tests' DsmMsgCalls.
void CountDsmMsgCall();

}  // namespace zivrads
