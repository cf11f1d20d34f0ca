#pragma once
// The store object behind a ZASStore token, its values and the operations on
// the tree that the exports share.

#include <cstdint>
#include <functional>
#include <new>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zas.h"

namespace zas {

// Statuses of the store beyond zerr.h.
constexpr ZERR kLoop = ZERR_BAD_COMBINATION;
constexpr ZERR kBadSection = -180;    // "Bad INI section."
constexpr ZERR kBadEntry = -181;      // "Bad INI entry"
constexpr ZERR kMissingEntry = ZERR_MISSING_ENTRY;

constexpr char kSeparator = '\xB3';
constexpr std::string_view kRootPath = "Root";

struct Value {
  DWORD type = ZAS_TYPE_UNDEFINED;
  DWORD size = 0;
  DWORD confidence = ZAS_DEFAULT_CONFIDENCE;
  // A number, a handle or the bits of a double; never a pointer.
  uint64_t raw = 0;
  // The copy of a STRING (with its NUL) or BUFFER; `size` bytes.
  std::vector<uint8_t> bytes;
  // An IMAGE value set by a caller owns its descriptor; one read from a file
  // holds only a number.
  bool ownsImage = false;

  DWORD word() const { return static_cast<DWORD>(raw); }
};

struct Store {
  static constexpr DWORD kSignature = 0x6E756765;

  DWORD signature = kSignature;
  ZASStore token = 0;
  std::map<std::string, Value, std::less<>> values;
  Store* parent = nullptr;
  std::string path{kRootPath};
  int32_t refs = 1;
};

// The store behind a token, or null.
Store* resolve(ZASStore token);

// A new registered store with one reference; null when memory or the handle
// table is exhausted.
Store* create();

// Adds `count` references to the store and every ancestor.
void add_refs(Store& store, int32_t count);

// One reference less on the store and every ancestor; destroys the top of
// the tree when it has none left.
ZERR release(Store& store);

// Takes `child` out of its parent's tree (its references leave the old
// ancestors); it becomes a top store.
void detach(Store& child);

// Makes `child` a child of `parent` (-82 when that would close a loop).
ZERR link(Store& parent, Store& child);

// Drops a store value that `holder` owns: a child with no references left is
// destroyed; -1 when it is still referenced. A child that another value of
// the holder still holds stays.
ZERR unlink(Store& holder, const Value& value, Store& child);

// Frees a store whose count is 0: first its unreferenced children, then its
// values; -1 (and nothing freed) when a child is still referenced.
ZERR destroy(Store& store);

// Releases a value's content by its type: copies freed, an owned image
// descriptor deleted. A child store of `holder` held there is destroyed when
// it has no references, else detached.
void release_content(Store& holder, Value& value);

// Key building and splitting.
class Key {
 public:
  // False for a null or empty group.
  bool build(LPCSTR group, LPCSTR name);
  std::string_view view() const { return text_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The group part of a key (text before its last separator, after an earlier
// one) and its attribute part (text after the last separator).
std::string_view group_of(std::string_view key);
std::string_view attribute_of(std::string_view key);

// Where a read found its key.
struct Found {
  const Value* value = nullptr;
  Store* holder = nullptr;
  ZERR result = ZAS_NOT_FOUND;  // 0 here, 1 in an ancestor, 2 not found
};
Found lookup(Store& store, std::string_view key);

// Runs an export's body, turning a failed allocation into -9.
template <class Body>
ZERR guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
}

// Runs body(store, iterator) on the value of (group, name) in this store
// only: -16 for a bad store, -24 for a bad group, 2 when the key is absent.
template <class Body>
ZERR with_own_value(ZASStore token, LPCSTR group, LPCSTR name, Body body) {
  Store* store = resolve(token);
  if (store == nullptr) return ZERR_BAD_HANDLE;
  return guarded([&]() -> ZERR {
    Key key;
    if (!key.build(group, name)) return ZERR_BAD_PARAM;
    auto it = store->values.find(key.view());
    if (it == store->values.end()) return ZAS_NOT_FOUND;
    return body(*store, it);
  });
}

// The seam to the filter dispatcher, which owns image descriptors: delete
// one the store owns, and read the sample layout of one. The dispatcher's
// functions are installed; tests may put others in their place.
struct ImageOps {
  void (*destroy)(HANDLE image);
  ZERR (*layout)(HANDLE image, DWORD* bitsPerSample, DWORD* samplesPerPixel);
};
// Installs `ops` and returns those it replaces.
ImageOps set_image_ops(const ImageOps& ops);
void delete_image(HANDLE image);
ZERR image_layout(HANDLE image, DWORD* bitsPerSample, DWORD* samplesPerPixel);

// Whether a value of `holder` other than `except` holds the store `token`.
bool held_elsewhere(const Store& holder, const Value* except, ZASStore token);

}  // namespace zas
