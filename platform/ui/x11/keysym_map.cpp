// Keysyms to virtual keys.

#include "keysym_map.h"

#include <cstdlib>

#include "win/ui/queue.h"

namespace zwin::ui::display {
namespace {

// Turns X keysyms into virtual keys and keeps the result for one keyboard. The constructor reads
// the server's mapping once and stores a virtual key per keycode; after that one lookup is an
// index and the other a linear search, neither asking the server. 0 stands for no key throughout.
struct Named {
  uint32_t keysym;
  UINT key;
};

constexpr Named kNamed[] = {
    {0xFF08, VK_BACK},    {0xFF09, VK_TAB},      {0xFE20, VK_TAB},  // ISO_Left_Tab: Shift+Tab
    {0xFF0D, VK_RETURN},  {0xFF8D, VK_RETURN},   {0xFF1B, VK_ESCAPE}, {0xFFFF, VK_DELETE},
    {0xFF50, VK_HOME},    {0xFF57, VK_END},      {0xFF55, VK_PRIOR},  {0xFF56, VK_NEXT},
    {0xFF51, VK_LEFT},    {0xFF52, VK_UP},       {0xFF53, VK_RIGHT},  {0xFF54, VK_DOWN},
    {0xFFE1, VK_SHIFT},   {0xFFE2, VK_SHIFT},    {0xFFE3, VK_CONTROL}, {0xFFE4, VK_CONTROL},
    {0xFFE9, VK_MENU},    {0xFFEA, VK_MENU},     {0xFFE7, VK_MENU},   {0xFE03, VK_MENU},  // Meta, AltGr
    {' ', VK_SPACE},      {';', VK_OEM_1},       {'=', VK_OEM_PLUS},  {',', VK_OEM_COMMA},
    {'-', VK_OEM_MINUS},  {'.', VK_OEM_PERIOD},  {'/', VK_OEM_2},     {'`', VK_OEM_3},
    {'[', VK_OEM_4},      {'\\', VK_OEM_5},      {']', VK_OEM_6},     {'\'', VK_OEM_7},
};

constexpr uint32_t kF1 = 0xFFBE, kF12 = 0xFFC9;

}  // namespace

UINT virtual_key_of_keysym(uint32_t keysym) {
  // Letter keys have the upper-case ASCII code: 'c' gives 'A' + 2, which is 'C'.
  if (keysym >= 'a' && keysym <= 'z') return 'A' + (keysym - 'a');
  if (keysym >= 'A' && keysym <= 'Z') return keysym;
  if (keysym >= '0' && keysym <= '9') return keysym;
  if (keysym >= kF1 && keysym <= kF12) return VK_F1 + (keysym - kF1);
  for (const Named& n : kNamed) {
    if (n.keysym == keysym) return n.key;
  }
  return 0;
}

KeysymMap::KeysymMap(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  first_ = setup->min_keycode;
  // Both ends count: keycodes 8 to 255 make 248, which still fits the uint8_t below.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* r =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first_, static_cast<uint8_t>(count)), nullptr);
  // The table stays empty, so both lookups answer 0.
  if (r == nullptr) return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
  const int per = r->keysyms_per_keycode;
  keys_.assign(static_cast<size_t>(count), 0);
  // The keysyms lie flat, `per` to a keycode; the first of each group is the one without
  // modifiers.
  for (int i = 0; i < count && per > 0; ++i) keys_[static_cast<size_t>(i)] = virtual_key_of_keysym(syms[i * per]);
  // `syms` points into the reply, so it is freed only after the loop.
  free(r);
}

UINT KeysymMap::virtual_key(xcb_keycode_t code) const {
  if (code < first_ || static_cast<size_t>(code - first_) >= keys_.size()) return 0;
  return keys_[static_cast<size_t>(code - first_)];
}

xcb_keycode_t KeysymMap::keycode(UINT key) const {
  for (size_t i = 0; i < keys_.size(); ++i) {
    // The lowest keycode wins when several keys share a virtual key, as both Shift keys do.
    if (keys_[i] == key) return static_cast<xcb_keycode_t>(first_ + i);
  }
  return 0;
}

}  // namespace zwin::ui::display
