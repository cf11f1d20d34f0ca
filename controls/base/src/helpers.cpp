// The general helpers of the controls: strings, scaled numbers, file names,
// version texts, units, range checks and the presentation of a dialog of
// the dialog library.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win/version.h"
#include "zcl310.h"
#include "zctl/ocx_base.h"
#include "zctl/services.h"

namespace {

// Converts and checks values for the controls and shows dialogs through the service table.
// Failures leave by ThrowErrorId, except in GetVersionString, which answers with an empty text.
// PresentDialog refreshes the version and product texts with it, passes them to present_dialog
// with the title and the container's window, and keeps the outcome in m_nDialogResponse.
constexpr ZERR kBadHandle = -16;
constexpr ZERR kBadParameter = -24;
constexpr ZERR kNullPointer = -108;
constexpr ZERR kCancelled = -52;
constexpr size_t kMaxPath = 259;

}  // namespace

BSTR CZivraOcx::StringToBSTR(LPCSTR text) {
  if (text == nullptr) text = "";
  // The length -1 makes the count include the terminator: "abc" gives 4 and an empty text 1, so 0
  // can only mean failure.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) ThrowErrorId(ZGERRVBOUTOFMEMORY);
  std::vector<char16_t> wide(static_cast<size_t>(length));
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length) <= 0) ThrowErrorId(ZGERRVBOUTOFMEMORY);
  BSTR result = SysAllocString(wide.data());
  if (result == nullptr) ThrowErrorId(ZGERRVBOUTOFMEMORY);
  return result;
}

float CZivraOcx::ScaledLongToFloat(LONG value, LONG divisor) {
  // Both operands become float before dividing, so the fraction survives: 2540 over 1000 gives
  // 2.54.
  return static_cast<float>(value) / static_cast<float>(divisor);
}

LONG CZivraOcx::FloatToScaledLong(float value, LONG factor) {
  // The cast drops the fraction instead of rounding: 1.239 with factor 100 becomes about 123.901,
  // then 123. The small addend lifts a product that lands just under a whole number.
  return static_cast<LONG>(value * static_cast<float>(factor) + 0.1f / static_cast<float>(factor));
}

// There is no parse-only open here: a name is refused when it is empty, too
// long for a path, or holds a character no file name may hold.
void CZivraOcx::CheckPathName(LPCSTR path) {
  if (path == nullptr) ThrowErrorId(ZGERRBADPARAMETER);
  const size_t length = std::strlen(path);
  bool bad = length == 0 || length > kMaxPath;
  for (size_t i = 0; i < length && !bad; ++i) {
    // Taken as unsigned, so bytes from 0x80 up are not mistaken for control characters.
    const unsigned char c = static_cast<unsigned char>(path[i]);
    bad = c < 0x20 || std::strchr("<>\"|?*", c) != nullptr;
  }
  if (bad) ThrowErrorId(ZGERRVBBADFILENAME);
}

void CZivraOcx::GetVersionString(LPCSTR key, std::string& out) {
  out.clear();
  char file[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(LibraryInstance(), file, sizeof file - 1);
  // A count that fills the given size means the path was cut, and a cut path would name another
  // file.
  if (n == 0 || n >= sizeof file - 1) return;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0) return;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(file, handle, size, block.data())) return;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < sizeof(DWORD)) return;
  DWORD translation = 0;
  std::memcpy(&translation, value, sizeof translation);
  // The block stores the language word first, so language 0x0409 with code page 0x04E4 loads as
  // 0x04E40409. Swapping the halves gives 040904e4, the order the StringFileInfo key needs.
  translation = (translation << 16) | (translation >> 16);  // language high, code page low
  char sub_block[300];
  std::snprintf(sub_block, sizeof sub_block, "\\StringFileInfo\\%8.8lx\\%s", static_cast<unsigned long>(translation),
                key != nullptr ? key : "");
  if (VerQueryValueA(block.data(), sub_block, &value, &length) && value != nullptr) out = static_cast<const char*>(value);
}

void CZivraOcx::UnitToEnglish(LONG value, SHORT unit, LONG* out) {
  // Checked first because both branches write through the pointer; an unknown unit throws with the
  // target untouched.
  if (out == nullptr) ThrowErrorId(MapZerrStatus(kNullPointer));
  if (unit == ZGUNITENGLISH) {
    *out = value;
  } else if (unit == ZGUNITMETRIC) {
    ThrowIfFailed(ZCLConvertMETRICtoENGLISH(value, out));
  } else {
    ThrowErrorId(ZGERRBADPARAMETER);
  }
}

void CZivraOcx::EnglishToUnit(LONG value, SHORT unit, LONG* out) {
  if (out == nullptr) ThrowErrorId(MapZerrStatus(kNullPointer));
  if (unit == ZGUNITENGLISH) {
    *out = value;
  } else if (unit == ZGUNITMETRIC) {
    ThrowIfFailed(ZCLConvertENGLISHtoMETRIC(value, out));
  } else {
    ThrowErrorId(ZGERRBADPARAMETER);
  }
}

SHORT CZivraOcx::CheckMax(LONG value, LONG error, SHORT maximum) {
  // The unsigned comparison covers both ends for a maximum of 0 or more: with maximum 10, -1
  // compares as 4294967295 and is refused.
  if (static_cast<DWORD>(value) > static_cast<DWORD>(static_cast<LONG>(maximum))) ThrowErrorId(error);
  return static_cast<SHORT>(value);
}

SHORT CZivraOcx::CheckRange(LONG value, LONG error, SHORT minimum, SHORT maximum) {
  // Compared as a LONG before narrowing, so 65537 is refused rather than wrapped to 1. The error
  // id must not be 0, since ThrowErrorId returns for 0.
  if (value < minimum || value > maximum) ThrowErrorId(error);
  return static_cast<SHORT>(value);
}

SHORT CZivraOcx::CheckRangeShort(LONG value, LONG error, SHORT minimum, SHORT maximum) {
  return CheckRange(value, error, minimum, maximum);
}

void CZivraOcx::PresentDialog(HANDLE handle, LONG number, LPARAM argument, SHORT unit) {
  if (handle == 0) ThrowErrorId(MapZerrStatus(kBadHandle));
  if (number == 0) ThrowErrorId(MapZerrStatus(kBadParameter));
  // Any unit other than metric counts as English here, while the conversions above refuse an
  // unknown one.
  const DWORD units = unit == ZGUNITMETRIC ? 2 : 1;
  GetVersionString("FileVersion", m_strFileVersion);
  GetVersionString("ProductName", m_strProductName);
  const ZERR status =
      zctl::Services().present_dialog(GetContainerWindow(), handle, number, argument, m_strDialogTitle.c_str(),
                                      m_strFileVersion.c_str(), m_strProductName.c_str(), units);
  // A cancelled dialog is an ordinary outcome: it is recorded and nothing is thrown.
  if (status == kCancelled) {
    m_nDialogResponse = ZGDIALOGRESPONSECANCEL;
  } else if (status == 0) {
    m_nDialogResponse = ZGDIALOGRESPONSEOK;
  } else {
    // Stored before the throw, so that a caller handling the error can still read the response.
    m_nDialogResponse = ZGDIALOGRESPONSEERROR;
    ThrowErrorId(MapZerrStatus(status));
  }
}
