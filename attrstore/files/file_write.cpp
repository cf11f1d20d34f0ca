// Writing a store to an INI-form file: one section per value, named by the
// holder's path and the key, with the keys "Size", "Type" and "Value".

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "files/type_names.h"
#include "store/store.h"
#include "zcl310.h"

namespace {

using zas::Store;
using zas::Value;

class Writer {
 public:
  explicit Writer(LPCSTR file) : file_(file) {}

  ZERR write(const Store& store) {
    // A store held twice (or by a store it holds) is written once.
    if (!written_.insert(&store).second) return ZERR_OK;
    for (const auto& [key, value] : store.values) {
      std::string section = store.path;
      section.push_back(zas::kSeparator);
      section.append(key);
      if (ZERR status = write_value(section.c_str(), value)) return status;
    }
    return ZERR_OK;
  }

 private:
  ZERR write_value(LPCSTR section, const Value& value) {
    if (ZERR status = ZCLSetProfileInt(section, "Size", static_cast<INT>(value.size), file_)) return status;
    const std::string type(zas::type_name(value.type));
    if (ZERR status = ZCLSetProfileString(section, "Type", type.c_str(), file_)) return status;
    switch (value.type) {
      case ZAS_TYPE_ATTRIBUTESTORE: {
        const Store* held = zas::resolve(value.word());
        return held != nullptr ? write(*held) : ZERR_OK;
      }
      case ZAS_TYPE_DWORD:
      case ZAS_TYPE_IMAGE:
        return ZCLSetProfileLong(section, "Value", static_cast<LONG>(value.word()), file_);
      case ZAS_TYPE_DOUBLE: {
        double number;
        std::memcpy(&number, &value.raw, sizeof number);
        char text[64];
        std::snprintf(text, sizeof text, "%e", number);
        return ZCLSetProfileString(section, "Value", text, file_);
      }
      case ZAS_TYPE_STRING: {
        // The copy holds its NUL; an empty copy is an empty text.
        std::string text(value.bytes.begin(), value.bytes.end());
        return ZCLSetProfileString(section, "Value", text.c_str(), file_);
      }
      case ZAS_TYPE_BUFFER: {
        if (value.bytes.empty()) return ZERR_OK;  // nothing to read back either
        auto* data = const_cast<uint8_t*>(value.bytes.data());
        return WritePrivateProfileStructA(section, "Value", data, static_cast<UINT>(value.bytes.size()), file_)
                   ? ZERR_OK
                   : ZERR_WRITE;
      }
      default:
        return ZERR_OK;
    }
  }

  LPCSTR file_;
  std::unordered_set<const Store*> written_;
};

}  // namespace

ZERR WINAPI ZAS_Serialize(ZASStore store, LPCSTR file) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (file == nullptr) return ZERR_BAD_PARAM;
  return zas::guarded([&]() -> ZERR { return Writer(file).write(*s); });
}
