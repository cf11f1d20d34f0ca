// The scanner settings dialog.

#include "settings_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "string_table.h"
#include "windows.h"

namespace zvrscan {
namespace {

// Lets the user change mode, resolution, page size and orientation by exchanging messages with the
// driver's link. Opening fills the lists from the driver's choices, selects the current values and
// then saves all parameters. A new selection is sent at once, not at OK, so Cancel has to restore
// the saved values. The helpers reach the link through a global pointer that is set only while the
// dialog runs.
constexpr UINT kVersionString = 128;
constexpr UINT kBlackWhiteString = 201;
constexpr UINT kGrayString = 202;
constexpr UINT kColorString = 204;
constexpr char kPortrait[] = "Portrait";
constexpr char kLandscape[] = "Landscape";
constexpr WORD kPageSizeText = 130;
constexpr WORD kAllTags = 0;

// The link the dialog talks through and the host's flags, while it runs.
struct SettingsState {
  PixLink link;
  DWORD flags;
};
// Null outside run_settings_dialog; the senders below dereference it without a check, so they may
// be called only while the dialog runs.
SettingsState* g_settings = nullptr;

LONG send(DWORD message, DWORD_PTR value, const void* pointer = nullptr) {
  const PixLink& link = g_settings->link;
  return link.proc(link.instance, message, value, reinterpret_cast<DWORD_PTR>(pointer));
}
LONG send_value(DWORD message, DWORD_PTR value, LONG word) {
  const PixLink& link = g_settings->link;
  // Going through DWORD keeps a negative value to 32 bits: -1 is passed as 0xFFFFFFFF and not
  // sign-extended on a 64-bit build.
  return link.proc(link.instance, message, value, static_cast<DWORD_PTR>(static_cast<DWORD>(word)));
}

std::string text_of(UINT id) {
  char text[128] = "";
  load_text(id, text, sizeof text);
  return text;
}

int choice_count(WORD tag) {
  SHORT count = 0;
  // The link answers 0 for success. A failed query counts as no choices, which leaves the list
  // empty.
  return send(SCAN_CHOICE_GET_COUNT, pix_value(tag), &count) == 0 ? count : 0;
}
bool choice_long(WORD tag, int index, LONG* value) {
  return send(SCAN_CHOICE_GET_LONG, pix_value(tag, static_cast<SHORT>(index)), value) == 0;
}
// Asks for the length first and refuses an empty text or one longer than size, so the copy is
// requested only when it is expected to fit.
bool choice_text(WORD tag, int index, char* text, LONG size) {
  LONG length = 0;
  if (send(SCAN_CHOICE_GET_STRING_LEN, pix_value(tag, static_cast<SHORT>(index)), &length) != 0) return false;
  if (length <= 0 || length > size) return false;
  return send(SCAN_CHOICE_GET_STRING, pix_value(tag, static_cast<SHORT>(index)), text) == 0;
}
LONG current_long(WORD tag) {
  LONG value = 0;
  send(SCAN_PARM_GET_LONG, pix_value(tag), &value);
  return value;
}
// A rational as a whole number of dots per inch, rounded when `rounded`.
unsigned long current_resolution(bool rounded) {
  LONG words[2] = {0, 1};
  if (send(SCAN_PARM_GET_RATIONAL, pix_value(PARM_XRESOLUTION), words) != 0 || words[1] == 0) return 0;
  // With 599/2 the rounded result is (599 + 1) / 2 = 300 and the cut one 299. A zero denominator
  // was turned away above, so the division is defined.
  const auto numerator = static_cast<DWORD>(words[0]), denominator = static_cast<DWORD>(words[1]);
  return (numerator + (rounded ? denominator / 2 : 0)) / denominator;
}

// The mode's text for samples per pixel and bits per sample; empty for a
// pair that is not offered.
std::string mode_text(LONG samples, LONG bits) {
  if (samples == 1 && bits == 1) return text_of(kBlackWhiteString);
  if (samples == 3 && bits == 8) return text_of(kColorString);
  // The limit of 30 keeps the shift below inside a 32-bit signed long.
  if (samples != 1 || bits < 0 || bits > 30) return {};
  char text[160];
  const std::string format = text_of(kGrayString);
  // The gray text is itself the format and has to take exactly one long, the number of levels: 4
  // bits give 16, 8 bits give 256.
  std::snprintf(text, sizeof text, format.c_str(), 1L << bits);
  return text;
}

// Null for other values, which the callers take as nothing to list or select.
const char* orientation_text(LONG orientation) {
  return orientation == 1 ? kPortrait : orientation == 2 ? kLandscape : nullptr;
}

void add_item(HWND dialog, int list, const char* text) {
  SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

std::string selected_text(HWND dialog, int list) {
  const LRESULT item = SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0);
  if (item == CB_ERR) return {};
  const LRESULT length = SendDlgItemMessageA(dialog, list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length == CB_ERR) return {};
  // One extra character holds the terminator that CB_GETLBTEXT writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendDlgItemMessageA(dialog, list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Selects the first item beginning with the text unless the selection
// shows that text already.
void select_text(HWND dialog, int list, const std::string& text) {
  if (text.empty() || selected_text(dialog, list) == text) return;
  // Starting from -1 searches the whole list from the top.
  SendDlgItemMessageA(dialog, list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
}

// Each pair of a samples-per-pixel and a bits-per-sample choice that has a
// mode (only 1 and 1 for black and white only).
void fill_modes(HWND dialog) {
  const bool bitonal = (g_settings->flags & kBlackAndWhiteOnly) != 0;
  const int samplesCount = choice_count(PARM_SAMPLESPERPIXEL);
  const int bitsCount = choice_count(PARM_BITSPERSAMPLE);
  for (int s = 0; s < samplesCount; ++s) {
    LONG samples = 0;
    if (!choice_long(PARM_SAMPLESPERPIXEL, s, &samples) || (bitonal && samples != 1)) continue;
    for (int b = 0; b < bitsCount; ++b) {
      LONG bits = 0;
      if (!choice_long(PARM_BITSPERSAMPLE, b, &bits) || (bitonal && bits != 1)) continue;
      const std::string text = mode_text(samples, bits);
      // With samples 1 and 3 and bits 1 and 8, the pairs 1/1, 1/8 and 3/8 are listed, while 3/1
      // has no text and is skipped.
      if (!text.empty()) add_item(dialog, kModeList, text.c_str());
    }
  }
}

void fill_orientations(HWND dialog) {
  const int count = choice_count(PARM_ORIENTATION);
  for (int i = 0; i < count; ++i) {
    LONG value = 0;
    // An unreadable choice is skipped and the rest are still listed.
    if (!choice_long(PARM_ORIENTATION, i, &value)) continue;
    if (const char* text = orientation_text(value)) add_item(dialog, kOrientationList, text);
  }
}

void fill_resolutions(HWND dialog) {
  const int count = choice_count(PARM_XRESOLUTION);
  for (int i = 0; i < count; ++i) {
    LONG words[2] = {0, 1};
    if (send(SCAN_CHOICE_GET_RATIONAL, pix_value(PARM_XRESOLUTION, static_cast<SHORT>(i)), words) != 0 ||
        words[1] == 0) {
      continue;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(words[0]) / words[1]);
    add_item(dialog, kResolutionList, text);
  }
  char current[24];
  // Cut and not rounded, because the list items were made with the same cutting division; a
  // rounded 300 would not find an item that reads 299.
  std::snprintf(current, sizeof current, "%lu", current_resolution(false));
  SendDlgItemMessageA(dialog, kResolutionList, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(current));
}

void select_page_size(HWND dialog) {
  char name[kPageSizeText + 1] = "";
  // For this message the second half of the value carries the room for the text, not the number of
  // a choice. The buffer has one byte more, which the line below keeps as terminator.
  if (send(SCAN_PARM_GET_STRING, pix_value(PARM_PAGESIZE, static_cast<SHORT>(kPageSizeText)), name) != 0) return;
  name[kPageSizeText] = '\0';
  if (name[0] == '\0') return;
  SendDlgItemMessageA(dialog, kPageSizeList, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

void fill_page_sizes(HWND dialog) {
  const int count = choice_count(PARM_PAGESIZE);
  for (int i = 0; i < count; ++i) {
    char name[kPageSizeText + 1] = "";
    // The first name that cannot be read ends the list, unlike the other lists, which skip such a
    // choice.
    if (!choice_text(PARM_PAGESIZE, i, name, kPageSizeText)) break;
    add_item(dialog, kPageSizeList, name);
  }
  select_page_size(dialog);
}

// The current values in the lists.
void show_current(HWND dialog) {
  select_text(dialog, kModeList, mode_text(current_long(PARM_SAMPLESPERPIXEL), current_long(PARM_BITSPERSAMPLE)));
  if (const char* text = orientation_text(current_long(PARM_ORIENTATION))) select_text(dialog, kOrientationList, text);
  char resolution[24];
  std::snprintf(resolution, sizeof resolution, "%lu", current_resolution(true));
  // Sets the text directly instead of selecting an item, so a resolution that is not in the list
  // still shows, here rounded.
  SetDlgItemTextA(dialog, kResolutionList, resolution);
  select_page_size(dialog);
}

// The lists have to be filled before show_current, which can only select items that exist. The
// save comes last; the steps before it set no parameter, so it holds the values found at the
// opening.
void on_open(HWND dialog) {
  fill_modes(dialog);
  fill_orientations(dialog);
  fill_resolutions(dialog);
  SetDlgItemTextA(dialog, kVersionText, text_of(kVersionString).c_str());
  fill_page_sizes(dialog);
  const HWND more = GetDlgItem(dialog, kMoreButton);
  if (current_long(PARM_MORE_SETTINGS) != 0) {
    ShowWindow(more, SW_SHOW);
    EnableWindow(more, TRUE);
  } else {
    EnableWindow(more, FALSE);
  }
  show_current(dialog);
  send(SCAN_PARM_SAVE_VALUE, pix_value(kAllTags));
}

void set_mode(const std::string& text) {
  // Starts from gray with 8 bits; the black and white text lowers the bits to 1 and the color text
  // raises the samples to 3. The texts are compared with the same strings that filled the list.
  LONG samples = 1, bits = 8;
  if (text == text_of(kBlackWhiteString)) bits = 1;
  if (text == text_of(kColorString)) samples = 3;
  send_value(SCAN_PARM_SET_LONG, pix_value(PARM_SAMPLESPERPIXEL), samples);
  send_value(SCAN_PARM_SET_LONG, pix_value(PARM_BITSPERSAMPLE), bits);
}

void set_resolution(const std::string& text) {
  const LONG dpi = std::strtol(text.c_str(), nullptr, 10);
  // A whole number over 1, sent for both directions so that they stay equal.
  const LONG words[2] = {dpi, 1};
  send(SCAN_PARM_SET_RATIONAL, pix_value(PARM_XRESOLUTION), words);
  send(SCAN_PARM_SET_RATIONAL, pix_value(PARM_YRESOLUTION), words);
}

// A new selection in one of the lists goes to its parameters.
void on_selection(HWND dialog, int list) {
  const std::string text = selected_text(dialog, list);
  switch (list) {
    case kModeList:
      set_mode(text);
      break;
    case kResolutionList:
      set_resolution(text);
      break;
    case kPageSizeList:
      send(SCAN_PARM_SET_STRING, pix_value(PARM_PAGESIZE), text.c_str());
      // Leaves without the refresh that the other lists get.
      return;
    case kOrientationList:
      // The reverse of orientation_text.
      send_value(SCAN_PARM_SET_LONG, pix_value(PARM_ORIENTATION), text == kPortrait ? 1 : 2);
      break;
    default:
      return;
  }
  // Reads all the values back, so the lists show what the driver now holds and not merely what was
  // asked for.
  show_current(dialog);
}

void close_with(HWND dialog, SHORT result) {
  // The saved values are put back before the flush, which follows on both ways out.
  if (result != 0) send(SCAN_PARM_RESTORE_VALUE, pix_value(kAllTags));
  send(SCAN_PARM_FLUSH_VALUE, pix_value(kAllTags));
  EndDialog(dialog, result);
}

INT_PTR CALLBACK settings_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    on_open(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wparam);
  if (id == kModeList || id == kResolutionList || id == kPageSizeList || id == kOrientationList) {
    // The lists send other notifications too, such as opening and focus changes; only a changed
    // selection goes to the driver.
    if (HIWORD(wparam) != CBN_SELCHANGE) return FALSE;
    on_selection(dialog, id);
    return TRUE;
  }
  switch (id) {
    case IDOK:
      close_with(dialog, 0);
      return TRUE;
    case IDCANCEL:
      close_with(dialog, PIX_ERR_CANCELLED);
      return TRUE;
    case kMoreButton:
      send(SCAN_DRV_SET_MORE, static_cast<DWORD_PTR>(dialog));
      // The driver's own settings may have changed the parameters shown here, so they are read
      // again.
      show_current(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

SHORT run_settings_dialog(const PixLink& link, HWND parent, DWORD flags) {
  SettingsState state{link, flags};
  // The previous pointer is kept and put back, so a run started inside another leaves the outer
  // dialog with its own link. The state can live on the stack because DialogBoxParamA returns only
  // when the dialog has ended.
  SettingsState* outer = g_settings;
  g_settings = &state;
  const INT_PTR result = DialogBoxParamA(zwin_module_of_address(reinterpret_cast<const void*>(&settings_proc)),
                                         "SETSCANPARAM", parent, settings_proc, 0);
  g_settings = outer;
  // Without kReturnResult the host gets 0 even after Cancel; the parameters were restored all the
  // same.
  if ((flags & kReturnResult) == 0) return 0;
  // A dialog that could not be created also gives a nonzero result and is reported as cancelled.
  return result == 0 ? 0 : PIX_ERR_CANCELLED;
}

}  // namespace zvrscan
