// Captions, unit labels, warnings by string id and combo texts of the
// library's dialogs.

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/frame.h"
#include "zcl310.h"

namespace zvdlg {
namespace {

// Both limits leave out the terminator, so buffers are declared one byte larger.
constexpr size_t kCaptionMost = 199;
constexpr size_t kLabelMost = 255;

// The unit words: strings 2048 "in", 2049 "cm", 2050 "pixels".
UINT unit_word(DWORD units) {
  switch (units) {
    case 1: return 2048;
    case 2: return 2049;
    case 4: return 2050;
    default: return 0;
  }
}

}  // namespace

ZERR ZDJoinCaption(HWND window, LPCSTR caption, LPCSTR text) {
  if (caption == nullptr || text == nullptr) return ZERR_BAD_POINTER;
  // The separator takes 3 characters but 4 are counted, so the longest title set is 195 + 3 = 198
  // characters.
  if (std::strlen(caption) + std::strlen(text) + 4 > kCaptionMost) return ZERR_OK;
  const std::string joined = std::string(caption) + " - " + text;
  return ZDSetWindowText(window, joined.c_str());
}

ZERR ZDSetCaptionMakeModel(HWND dialog, LPCSTR caption, LPCSTR make, LPCSTR model) {
  // A null make or model counts as empty but the blank stays: null and "X" give " X".
  const std::string makeModel = std::string(make != nullptr ? make : "") + " " + (model != nullptr ? model : "");
  char own[kCaptionMost + 1] = "";
  // caption may point into own from here on, so own has to live until the join is done.
  if (caption == nullptr || caption[0] == '\0') {
    GetWindowTextA(dialog, own, sizeof own);
    caption = own;
  }
  ZDJoinCaption(dialog, caption, makeModel.c_str());
  return ZERR_OK;
}

ZERR ZDSetUnitLabel(HWND dialog, INT control, DWORD units) {
  char label[kLabelMost + 1] = "";
  GetDlgItemTextA(dialog, control, label, sizeof label);
  const UINT wordId = unit_word(units);
  if (wordId == 0) return ZERR_BAD_PARAM;
  char word[kLabelMost + 1] = "";
  if (ZERR status = ZDLoadString(instance(), wordId, word, sizeof word)) return status;
  // The "%s" is counted although the word replaces it: a 250-character label with "pixels" makes
  // 256 and is refused.
  if (std::strlen(label) + std::strlen(word) > kLabelMost) return kLabelTooLong;
  // The placeholder is used up by the first call; a second call on the same control finds none and
  // ends with kCorrupt.
  const char* at = std::strstr(label, "%s");
  if (at == nullptr) {
    ZDStatusBox(kCorrupt);
    return kCorrupt;
  }
  // Only the first "%s" is the word's place; the label is no format of its own.
  const std::string text = std::string(label, static_cast<size_t>(at - label)) + word + (at + 2);
  return ZDSetItemText(dialog, control, text.c_str());
}

ZERR ZDWarningId(UINT stringId) {
  char text[kLabelMost + 1] = "";
  if (LoadStringA(instance(), stringId, text, sizeof text) == 0) return kCorrupt;
  return ZDWarningBox(text);
}

ZERR ZDGetComboItemText(HWND dialog, INT control, LPSTR buffer, INT size) {
  if (buffer == nullptr || size <= 0) return ZERR_BAD_POINTER;
  HWND combo = GetDlgItem(dialog, control);
  if (combo == 0) {
    ZDStatusBox(kCorrupt);
    return kCorrupt;
  }
  buffer[0] = '\0';
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // Without a selected item, the text typed into the combo is the answer.
  if (selected == CB_ERR) {
    GetWindowTextA(combo, buffer, size);
    return ZERR_OK;
  }
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, selected, 0);
  if (length == CB_ERR) return ZERR_OK;
  // CB_GETLBTEXT takes no buffer size, so the whole item plus its terminator is fetched here first
  // and cut to the caller's size afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
  return ZERR_OK;
}

}  // namespace zvdlg
