#pragma once
// A window procedure written as a table from message to handler: each
// message a short function of its own, found by one look-up; what the table
// does not name goes to the procedure's default.

#include <cstddef>

#include "win/ui/window.h"

namespace zwin::ui {

// One row: a message and the function that answers it. `Call` carries the
// window, its state and the message's values.
template <class Call>
struct MessageHandler {
  UINT message;
  LRESULT (*handle)(Call&);
};

// The handler `table` names for `message`, or null.
template <class Call, std::size_t N>
constexpr auto handler_for(const MessageHandler<Call> (&table)[N], UINT message) -> LRESULT (*)(Call&) {
  for (const auto& row : table) {
    if (row.message == message) return row.handle;
  }
  return nullptr;
}

}  // namespace zwin::ui
