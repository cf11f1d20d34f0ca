#pragma once
// The errors the tabbed settings meet: the one being handled, as number and
// text, and raising one of its own.

#include <string>

#include "control_link.h"
#include "win/ocx.h"

namespace ztabbed {

using zsrvctl::is_class;

struct ErrorInfo {
  LONG number;
  std::string text;
};

// The error being handled; call it inside a catch block.
inline ErrorInfo current_error() {
  try {
    throw;
  } catch (const COleDispatchException& e) {
    return {static_cast<LONG>(e.m_scError & 0xFFFF), e.m_strDescription};
  } catch (const zwin::com::AutomationError& e) {
    return {e.id, e.text};
  } catch (const COleException& e) {
    return {static_cast<LONG>(e.m_sc & 0xFFFF), ""};
  } catch (...) {
    return {5, "Invalid procedure call or argument"};
  }
}

[[noreturn]] inline void raise(WORD number, const char* text) { AfxThrowOleDispatchException(number, text); }

}  // namespace ztabbed
