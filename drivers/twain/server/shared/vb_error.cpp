/*
 * Turns whatever exception is in flight into one number and text, so handlers need not know who
 * raised it.
 */
#include "shared/vb_error.h"

#include "win/ocx/exceptions.h"

namespace relay {

void Raise(long number, const std::string& description) { throw VbError(number, description); }

VbError CurrentError() {
  try {
    // Rethrowing needs an active exception; without one the program terminates. VbError must be
    // caught before std::exception, its base.
    throw;
  } catch (const VbError& e) {
    return e;
  } catch (const COleDispatchException& e) {
    const auto sc = static_cast<unsigned long>(e.m_scError);
    // 0x800A0005 becomes 5, while 0x800402D0 (kZsWriteIniError) keeps its whole value.
    const long number = (sc & 0xFFFF0000UL) == 0x800A0000UL ? static_cast<long>(sc & 0xFFFF) : static_cast<long>(e.m_scError);
    return VbError(number, e.m_strDescription);
  } catch (const COleException& e) {
    return VbError(static_cast<long>(e.m_sc), "Automation error");
  } catch (const std::exception& e) {
    return VbError(5, e.what());
  } catch (...) {
    return VbError(5, "Invalid procedure call or argument");
  }
}

bool RunSteps(std::initializer_list<std::function<void()>> steps, const std::function<bool(const VbError&)>& failed) {
  for (const std::function<void()>& step : steps) {
    try {
      step();
    } catch (...) {
      // An exception thrown by the callback itself leaves RunSteps.
      if (!failed(CurrentError())) return false;
    }
  }
  return true;
}

}  // namespace relay
