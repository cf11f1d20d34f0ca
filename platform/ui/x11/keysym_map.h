#pragma once
// The keyboard's keycodes as the platform's virtual keys, by the keysym each
// key types without modifiers.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "win/ui/types.h"

namespace zwin::ui::display {

// The virtual key of a keysym; 0 for a key the platform does not know.
UINT virtual_key_of_keysym(uint32_t keysym);

class KeysymMap {
 public:
  KeysymMap() = default;
  // Reads the keyboard mapping (one round trip).
  explicit KeysymMap(xcb_connection_t* connection);
  UINT virtual_key(xcb_keycode_t code) const;
  // A keycode that gives the virtual key; 0 when none does.
  xcb_keycode_t keycode(UINT key) const;

 private:
  xcb_keycode_t first_ = 0;
  std::vector<UINT> keys_;  // by keycode - first_
};

}  // namespace zwin::ui::display
