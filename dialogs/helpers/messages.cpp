// Warning boxes, status boxes and strings of a module's string table.

#include "internal.h"

using namespace zd;

namespace {
// Strings are read through a buffer of this size.
constexpr int kStringRead = 255;
// ZDWarningBoxId shows at most this much of its string.
constexpr int kWarningText = 256;
// Status texts are fetched into this much.
constexpr int kStatusText = 256;
}  // namespace

ZERR ZDBeep(void) {
  MessageBeep(MB_ICONEXCLAMATION);
  return ZERR_OK;
}

ZERR ZDWarningBox(LPCSTR text) {
  ZDBeep();
  MessageBoxA(GetActiveWindow(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  return ZERR_OK;
}

ZERR ZDWarningBoxId(const ZDModuleDialogRequest* request, UINT id) {
  if (request == nullptr) return ZERR_BAD_POINTER;
  char text[kWarningText] = "";
  if (LoadStringA(request->instance, id, text, sizeof text) <= 0) return kCorrupt;
  return ZDWarningBox(text);
}

void ZDStatusBox(ZERR status) {
  char text[kStatusText] = "";
  if (ZCLGetZERRStatusText(status, text, sizeof text, nullptr) <= 0) return;
  ZDWarningBox(text);
}

ZERR ZDLoadString(HINSTANCE instance, UINT id, LPSTR buffer, INT size) {
  if (id == 0 || size <= 0 || instance == 0) return ZERR_BAD_PARAM;
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  char text[kStringRead] = "";
  const int length = LoadStringA(instance, id, text, sizeof text);
  if (length <= 0 || length > size - 1) return boxed(kCorrupt);
  std::char_traits<char>::copy(buffer, text, static_cast<size_t>(length) + 1);
  return ZERR_OK;
}
