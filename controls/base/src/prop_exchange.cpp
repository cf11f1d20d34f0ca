// CZivraPropExchange: a control's property list against the container or
// the control's INI file and section.

#include "zctl/prop_exchange.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "win/profile.h"
#include "zcl310.h"
#include "zctl/ocx_base.h"

namespace {

constexpr ZERR kTextCut = -27;
constexpr DWORD kKeyListSize = 255;
constexpr DWORD kStringSize = 512;
constexpr DWORD kFloatTextSize = 39;
// A float's text: its value in thousandths, computed in 64 bits so that a
// value beyond a long's range of thousandths keeps its digits, and read back
// with up to 10 integer digits.
constexpr int kFloatIntegerDigits = 10;

int64_t thousandths(float value) { return static_cast<int64_t>((static_cast<double>(value) + 0.0005) * 1000.0); }

// "-" when negative, the integer digits (at least one), "." and three
// decimals: the fixed-point text form of the common library.
std::string thousandths_text(int64_t value) {
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char text[40];
  char* at = text;
  if (value < 0) *at++ = '-';
  at = std::to_chars(at, text + sizeof text, magnitude / 1000).ptr;
  const auto decimals = static_cast<unsigned>(magnitude % 1000);
  *at++ = '.';
  *at++ = static_cast<char>('0' + decimals / 100);
  *at++ = static_cast<char>('0' + decimals / 10 % 10);
  *at++ = static_cast<char>('0' + decimals % 10);
  return std::string(text, at);
}

// Reads blanks, an optional "-" (and blanks), integer digits and up to three
// decimals. FALSE, leaving `out` alone, for more integer digits than the form
// holds.
bool parse_thousandths(const char* text, int64_t& out) {
  while (*text == ' ' || *text == '\t') ++text;
  const bool negative = *text == '-';
  if (negative) {
    ++text;
    while (*text == ' ' || *text == '\t') ++text;
  }
  int64_t value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (++digits > kFloatIntegerDigits) return false;
    value = value * 10 + (*text - '0');
  }
  value *= 1000;
  if (*text == '.') {
    ++text;
    int64_t scale = 100;
    for (; *text >= '0' && *text <= '9' && scale > 0; ++text, scale /= 10) value += (*text - '0') * scale;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace

CZivraPropExchange::CZivraPropExchange(LONG mode, LPCSTR ini_file, LPCSTR section)
    : mode_(mode), file_(ini_file != nullptr ? ini_file : ""), section_(section != nullptr ? section : "") {
  null_file_ = ini_file == nullptr;
}

CZivraPropExchange::CZivraPropExchange(CPropExchange* container) : container_(container), mode_(kContainer) {}

BOOL CZivraPropExchange::IsLoading() const {
  if (container_ != nullptr) return container_->IsLoading();
  return mode_ == kReadIni ? TRUE : FALSE;
}

LONG CZivraPropExchange::GetTag() const {
  if (mode_ != kReadIni) CZivraOcx::ThrowErrorId(ZGERRNOTCAPABLE);
  return read_error_;
}

void CZivraPropExchange::SetTag(LONG error) { read_error_ = error; }

void CZivraPropExchange::Validate() {
  if (validated_) return;
  CheckIniTarget();
  if (container_ == nullptr && mode_ == kReadIni) CheckSectionReadable();
}

void CZivraPropExchange::CheckIniTarget() {
  if (container_ == nullptr) {
    if (mode_ != kReadIni && mode_ != kWriteIni) CZivraOcx::ThrowErrorId(ZGERRBADPARAMETER);
    CZivraOcx::CheckPathName(null_file_ ? nullptr : file_.c_str());
    if (section_.empty()) CZivraOcx::ThrowErrorId(ZGERRBADINISECTIONNAME);
    if (mode_ == kReadIni && !IniFileFound()) CZivraOcx::ThrowErrorId(ZGERRVBFILENOTFOUND);
  }
  validated_ = TRUE;
}

// The file the profile reads will use is checked first: that look is also
// their first read. Only when it is missing is the name searched for as a
// file name, which finds a bare name in other folders too (the reads then
// see no file and give every default), as the check always has.
bool CZivraPropExchange::IniFileFound() const {
  return zwin::ProfileFileReadable(file_.c_str()) || ZCLFileExists(file_.c_str());
}

void CZivraPropExchange::CheckSectionReadable() {
  char keys[kKeyListSize];
  const ZERR status = ZCLGetProfileString(section_.c_str(), nullptr, nullptr, keys, sizeof keys, file_.c_str());
  if (status != 0 && status != kTextCut) CZivraOcx::ThrowErrorId(ZGERRUNKNOWNFILEFORMAT);
}

std::string CZivraPropExchange::GetSectionNames() {
  if (!validated_) CheckIniTarget();
  DWORD count = 0;
  DWORD length = 0;
  CZivraOcx::ThrowIfFailed(ZCLGetProfileSections(file_.c_str(), nullptr, 0, &count, &length));
  std::string names(length + 1, '\0');
  CZivraOcx::ThrowIfFailed(
      ZCLGetProfileSections(file_.c_str(), names.data(), static_cast<DWORD>(names.size()), &count, &length));
  // Keep the names and the empty name that ends them.
  size_t end = 0;
  while (end < names.size() && names[end] != '\0') end = names.find('\0', end) + 1;
  names.resize(std::min(end + 1, names.size()));
  return names;
}

void CZivraPropExchange::Note(ZERR status) {
  if (status != 0) read_error_ = CZivraOcx::MapZerrStatus(status);
}

void CZivraPropExchange::Check(ZERR status) { CZivraOcx::ThrowIfFailed(status); }

// A null name would delete the section: it is refused as a null pointer.
void CZivraPropExchange::WriteText(LPCSTR name, std::string text) {
  if (name == nullptr) Check(ZERR_NULL);
  if (!holding_) {
    Check(ZCLSetProfileString(section_.c_str(), name, text.c_str(), file_.c_str()));
    return;
  }
  held_.emplace_back(name, std::move(text));
}

void CZivraPropExchange::CommitWrites() {
  if (!holding_ || mode_ != kWriteIni || container_ != nullptr) return;
  holding_ = false;
  std::vector<std::pair<std::string, std::string>> entries = std::move(held_);
  held_.clear();
  if (entries.empty()) return;
  Check(zwin::WriteProfileStrings(section_.c_str(), entries, file_.c_str()) ? ZERR_OK : ZERR_WRITE);
}

// --- The exchange calls ----------------------------------------------------------

void CZivraPropExchange::PX_Long(LPCSTR name, LONG& value, LONG default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_Long(container_, name, value, default_value);
  } else if (mode_ == kWriteIni) {
    WriteText(name, std::to_string(value));
  } else {
    Note(ZCLGetProfileLong(section_.c_str(), name, default_value, &value, file_.c_str()));
  }
}

void CZivraPropExchange::PX_ULong(LPCSTR name, ULONG& value, ULONG default_value) {
  Validate();
  if (container_ != nullptr) {
    LONG copy = static_cast<LONG>(value);
    ::PX_Long(container_, name, copy, static_cast<LONG>(default_value));
    value = static_cast<ULONG>(copy);
  } else if (mode_ == kWriteIni) {
    WriteText(name, std::to_string(static_cast<INT>(value)));
  } else {
    INT copy = static_cast<INT>(value);
    Note(ZCLGetProfileInt(section_.c_str(), name, static_cast<INT>(default_value), &copy, file_.c_str()));
    value = static_cast<ULONG>(copy);
  }
}

void CZivraPropExchange::PX_Short(LPCSTR name, SHORT& value, SHORT default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_Short(container_, name, value, default_value);
  } else if (mode_ == kWriteIni) {
    WriteText(name, std::to_string(value));
  } else {
    INT copy = value;
    Note(ZCLGetProfileInt(section_.c_str(), name, default_value, &copy, file_.c_str()));
    value = static_cast<SHORT>(copy);
  }
}

void CZivraPropExchange::PX_UShort(LPCSTR name, USHORT& value, USHORT default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_UShort(container_, name, value, default_value);
    return;
  }
  SHORT copy = static_cast<SHORT>(value);
  PX_Short(name, copy, static_cast<SHORT>(default_value));
  value = static_cast<USHORT>(copy);
}

void CZivraPropExchange::PX_Bool(LPCSTR name, BOOL& value, BOOL default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_Bool(container_, name, value, default_value);
    return;
  }
  SHORT copy = value != 0 ? 1 : 0;
  PX_Short(name, copy, default_value != 0 ? 1 : 0);
  value = copy != 0 ? 1 : 0;
}

void CZivraPropExchange::PX_Color(LPCSTR name, OLE_COLOR& value, OLE_COLOR default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_Color(container_, name, value, default_value);
    return;
  }
  LONG copy = static_cast<LONG>(value);
  PX_Long(name, copy, static_cast<LONG>(default_value));
  value = static_cast<OLE_COLOR>(copy);
}

void CZivraPropExchange::PX_String(LPCSTR name, std::string& value, const std::string& default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_String(container_, name, value, default_value);
  } else if (mode_ == kWriteIni) {
    WriteText(name, value);
  } else {
    char text[kStringSize] = {};
    // A cut text is still taken; its status leaves 20087 for GetTag.
    Note(ZCLGetProfileString(section_.c_str(), name, default_value.c_str(), text, sizeof text, file_.c_str()));
    value = text;
  }
}

void CZivraPropExchange::PX_Float(LPCSTR name, float& value, float default_value) {
  Validate();
  if (container_ != nullptr) {
    ::PX_Float(container_, name, value, default_value);
  } else if (mode_ == kWriteIni) {
    WriteText(name, thousandths_text(thousandths(value)));
  } else {
    const std::string default_text = thousandths_text(thousandths(default_value));
    char text[kFloatTextSize] = {};
    const ZERR status =
        ZCLGetProfileString(section_.c_str(), name, default_text.c_str(), text, sizeof text, file_.c_str());
    if (status != 0) {
      Note(status);
      return;
    }
    int64_t parsed = 0;
    if (parse_thousandths(text, parsed)) value = static_cast<float>(static_cast<double>(parsed) / 1000.0);
  }
}
