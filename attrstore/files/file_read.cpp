// Reading an INI-form file into a store: the sections whose holder path is
// the store's path become its values; held stores are read through the
// stores made for them. Every length taken from the file is checked before
// anything is allocated or read.

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/type_names.h"
#include "store/store.h"
#include "zcl310.h"

namespace {

using zas::Store;
using zas::Value;

// Limits against hostile files.
constexpr DWORD kFirstNamesSize = 1024;
constexpr DWORD kMaxNamesSize = 64u << 20;  // all section names together
constexpr LONG kMaxValueSize = 16 << 20;    // one string or buffer value
constexpr int kMaxDepth = 256;              // stores held in stores

// A section name cut into its holder path, group and attribute (views into
// the name, so sections never move once split: the vector is reserved).
struct Section {
  std::string name;
  std::string_view holder, group, attribute;
};

bool split(Section& s) {
  std::string_view name = s.name;
  size_t last = name.rfind(zas::kSeparator);
  if (last == std::string_view::npos) return false;
  s.attribute = name.substr(last + 1);
  size_t earlier = last == 0 ? std::string_view::npos : name.rfind(zas::kSeparator, last - 1);
  if (earlier == std::string_view::npos) {
    s.group = name.substr(0, last);
    s.holder = zas::kRootPath;
  } else {
    s.group = name.substr(earlier + 1, last - earlier - 1);
    s.holder = name.substr(0, earlier);
  }
  return !s.attribute.empty() && !s.group.empty() && !s.holder.empty();
}

// The file's section names, in file order.
ZERR section_names(LPCSTR file, std::vector<std::string>& names) {
  std::vector<char> buffer;
  for (DWORD size = kFirstNamesSize;; size *= 2) {
    if (size > kMaxNamesSize) return ZERR_NO_MEMORY;
    buffer.assign(size, '\0');
    DWORD got = GetPrivateProfileSectionNamesA(buffer.data(), size, file);
    if (got != size - 2) {
      for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1) names.emplace_back(p);
      return ZERR_OK;
    }
  }
}

class Reader {
 public:
  explicit Reader(LPCSTR file) : file_(file) {}

  ZERR load() {
    std::vector<std::string> names;
    if (ZERR status = section_names(file_, names)) return status;
    sections_.reserve(names.size());
    for (std::string& name : names) {
      sections_.push_back({std::move(name), {}, {}, {}});
      if (!split(sections_.back())) {
        // The reads stop here, after the sections before it.
        sections_.pop_back();
        malformed_ = true;
        break;
      }
    }
    for (size_t i = 0; i < sections_.size(); ++i) by_holder_[sections_[i].holder].push_back(i);
    return ZERR_OK;
  }

  ZERR read_into(Store& store, int depth) {
    if (depth > kMaxDepth) return zas::kBadSection;
    if (auto it = by_holder_.find(store.path); it != by_holder_.end()) {
      for (size_t index : it->second) {
        if (ZERR status = read_section(store, sections_[index], depth)) return status;
      }
    }
    return malformed_ ? zas::kBadSection : ZERR_OK;
  }

 private:
  ZERR read_section(Store& store, const Section& section, int depth) {
    LPCSTR name = section.name.c_str();
    LONG size = 0;
    if (ZERR status = ZCLGetProfileLong(name, "Size", 0, &size, file_)) return status;
    char type_text[256];
    if (ZERR status = ZCLGetProfileString(name, "Type", "", type_text, sizeof type_text, file_)) return status;
    if (type_text[0] == '\0') return zas::kMissingEntry;

    Value value;
    value.type = zas::type_of_name(type_text);
    value.size = static_cast<DWORD>(size);
    Store* held = nullptr;
    ZERR status = read_value(name, size, value, &held, depth);
    if (status == ZERR_OK) {
      std::string key(section.group);
      key.push_back(zas::kSeparator);
      key.append(section.attribute);
      // A key the store holds already keeps its value.
      if (store.values.try_emplace(std::move(key), std::move(value)).second) return ZERR_OK;
    }
    if (held != nullptr) zas::release(*held);
    return status;
  }

  ZERR read_value(LPCSTR name, LONG size, Value& value, Store** held, int depth) {
    switch (value.type) {
      case ZAS_TYPE_ATTRIBUTESTORE: {
        if (size != 4) return zas::kBadEntry;
        Store* store = zas::create();
        if (store == nullptr) return ZERR_NO_MEMORY;
        *held = store;
        store->path = name;
        value.raw = store->token;
        return read_into(*store, depth + 1);
      }
      case ZAS_TYPE_DWORD:
      case ZAS_TYPE_IMAGE: {
        if (size != 4) return zas::kBadEntry;
        LONG number = 0;
        if (ZERR status = ZCLGetProfileLong(name, "Value", 0, &number, file_)) return status;
        // A handle number from a file is never a descriptor the store owns.
        value.raw = static_cast<DWORD>(number);
        return ZERR_OK;
      }
      case ZAS_TYPE_DOUBLE: {
        if (size != 8) return zas::kBadEntry;
        char text[256];
        if (ZERR status = ZCLGetProfileString(name, "Value", "", text, sizeof text, file_)) return status;
        double number = std::strtod(text, nullptr);
        std::memcpy(&value.raw, &number, sizeof number);
        return ZERR_OK;
      }
      case ZAS_TYPE_STRING: {
        if (size < 1 || size > kMaxValueSize) return zas::kBadEntry;
        std::vector<char> text(static_cast<size_t>(size) + 1);
        DWORD length = GetPrivateProfileStringA(name, "Value", "", text.data(), static_cast<DWORD>(text.size()), file_);
        // A text as long as the size says, or longer, means the size lies.
        if (length >= static_cast<DWORD>(size)) return zas::kBadEntry;
        value.bytes.assign(text.begin(), text.begin() + length + 1);
        value.size = length + 1;
        return ZERR_OK;
      }
      case ZAS_TYPE_BUFFER: {
        if (size < 0 || size > kMaxValueSize) return zas::kBadEntry;
        if (size == 0) return ZERR_OK;
        value.bytes.resize(static_cast<size_t>(size));
        return GetPrivateProfileStructA(name, "Value", value.bytes.data(), static_cast<UINT>(size), file_)
                   ? ZERR_OK
                   : zas::kBadEntry;
      }
      default:
        value.type = ZAS_TYPE_UNDEFINED;
        value.size = 0;
        return ZERR_OK;
    }
  }

  LPCSTR file_;
  std::vector<Section> sections_;
  std::unordered_map<std::string_view, std::vector<size_t>> by_holder_;
  bool malformed_ = false;
};

}  // namespace

ZERR WINAPI ZAS_Deserialize(ZASStore store, LPCSTR file) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (file == nullptr) return ZERR_BAD_PARAM;
  return zas::guarded([&]() -> ZERR {
    Reader reader(file);
    if (ZERR status = reader.load()) return status;
    return reader.read_into(*s, 0);
  });
}
