// The setters: each finds or adds the key in this store only and overwrites
// the value with its new type, size, confidence and content.

#include <cstring>
#include <vector>

#include "store/store.h"

namespace {

using zas::Store;
using zas::Value;

// What a set puts into the value. The new content is made before the old
// one is released, so a failed allocation leaves the old value as it was.
struct NewValue {
  // The type decides which of the fields below carries the content.
  DWORD type = ZAS_TYPE_UNDEFINED;
  DWORD size = 0;
  // The number, the bits of a double, the image handle or the token of the held store.
  uint64_t raw = 0;
  // Filled for strings and buffers only.
  std::vector<uint8_t> bytes;
  bool ownsImage = false;
};

// Whether the old content must outlive the overwrite: the same child store
// set again keeps its link, and an image set again (or dropped with 0) is
// not deleted.
bool keeps_old_content(const Value& old, const NewValue& fresh) {
  // A change of type means the old content is released in full.
  if (old.type != fresh.type) return false;
  if (old.type == ZAS_TYPE_ATTRIBUTESTORE) return old.raw == fresh.raw;
  // With image 7 stored, setting 7 or 0 leaves the descriptor alive, while setting 9 deletes 7.
  if (old.type == ZAS_TYPE_IMAGE) return old.raw == fresh.raw || fresh.raw == 0;
  return false;
}

// Puts a finished value under the key. Nothing after the key is added allocates, since the bytes
// are moved in, so the value is not left half written.
ZERR store_value(Store& store, const zas::Key& key, DWORD confidence, NewValue&& fresh) {
  auto [it, added] = store.values.try_emplace(key.text());
  Value& value = it->second;
  if (!added) {
    if (keeps_old_content(value, fresh)) {
      value.ownsImage = false;  // not deleted below; the new value owns it again
      value.bytes.clear();
    } else {
      // Needs the store as well as the value, to tell whether a held store is its child and
      // whether another key still holds it. This can destroy that child.
      zas::release_content(store, value);
    }
  }
  value.type = fresh.type;
  value.size = fresh.size;
  // Overwritten on every set: a plain setter puts the default back over a confidence given
  // earlier.
  value.confidence = confidence;
  value.raw = fresh.raw;
  value.bytes = std::move(fresh.bytes);
  value.ownsImage = fresh.ownsImage;
  return ZERR_OK;
}

// Resolves the store and key, builds the new value and stores it.
template <class Make>
ZERR set_value(ZASStore token, LPCSTR group, LPCSTR name, DWORD confidence, Make make) {
  Store* store = zas::resolve(token);
  if (store == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR {
    zas::Key key;
    if (!key.build(group, name)) return ZERR_BAD_PARAM;
    NewValue fresh;
    if (ZERR status = make(fresh)) return status;
    return store_value(*store, key, confidence, std::move(fresh));
  });
}

ZERR set_dword(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence, DWORD number) {
  return set_value(store, group, name, confidence, [&](NewValue& v) -> ZERR {
    v.type = ZAS_TYPE_DWORD;
    // Although raw is eight bytes wide, the size says four, and that is what the byte readers
    // expose.
    v.size = 4;
    v.raw = number;
    return ZERR_OK;
  });
}

ZERR set_double(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence, double number) {
  return set_value(store, group, name, confidence, [&](NewValue& v) -> ZERR {
    v.type = ZAS_TYPE_DOUBLE;
    v.size = 8;
    // The copy must fill raw completely, or the readers would get back a different bit pattern.
    static_assert(sizeof number == sizeof v.raw);
    std::memcpy(&v.raw, &number, sizeof number);
    return ZERR_OK;
  });
}

// Shared by strings and buffers; copies the data, so the caller may free or reuse it afterwards.
// Null data is accepted with size 0 and gives an empty value, which get_buffer finds but does not
// write out.
ZERR set_bytes(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence, DWORD type, const void* data,
               size_t size) {
  if (data == nullptr && size != 0) return zas::resolve(store) == nullptr ? ZERR_BAD_HANDLE : ZERR_BAD_PARAM;
  return set_value(store, group, name, confidence, [&](NewValue& v) -> ZERR {
    v.type = type;
    // Loses nothing: set_string checks the limit first and the buffer setters pass a DWORD.
    v.size = static_cast<DWORD>(size);
    const auto* first = static_cast<const uint8_t*>(data);
    if (size != 0) v.bytes.assign(first, first + size);
    return ZERR_OK;
  });
}

ZERR set_string(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence, LPCSTR text) {
  if (text == nullptr) return zas::resolve(store) == nullptr ? ZERR_BAD_HANDLE : ZERR_BAD_PARAM;
  // The NUL is stored too: "abc" takes 4 bytes and "" takes 1. An empty string therefore has a
  // nonzero size and get_string writes it out, unlike an empty buffer.
  size_t size = std::strlen(text) + 1;
  // The size must fit the 32-bit field of the value.
  if (size > 0xFFFFFFFFu) return ZERR_BAD_PARAM;
  return set_bytes(store, group, name, confidence, ZAS_TYPE_STRING, text, size);
}

// Hands the descriptor over to the store, which deletes it when the value is replaced by another
// image or type, or removed.
ZERR set_image(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence, ImageDesc image) {
  return set_value(store, group, name, confidence, [&](NewValue& v) -> ZERR {
    v.type = ZAS_TYPE_IMAGE;
    v.size = 4;
    v.raw = image;
    // 0 stands for no image, so there is nothing to delete later.
    v.ownsImage = image != 0;
    return ZERR_OK;
  });
}

// Works in two steps: first the token is written like any other value, then the held store gets
// its new path and, for a child, its link. The value itself adds no reference to the held store.
ZERR set_store(ZASStore token, LPCSTR group, LPCSTR name, DWORD confidence, ZASStore held, bool child) {
  if (zas::resolve(held) == nullptr) return ZERR_BAD_HANDLE;
  ZERR status = set_value(token, group, name, confidence, [&](NewValue& v) -> ZERR {
    v.type = ZAS_TYPE_ATTRIBUTESTORE;
    v.size = 4;
    v.raw = held;
    return ZERR_OK;
  });
  if (status != ZERR_OK) return status;
  // The overwrite may have destroyed an old child, and the held store with
  // it when it was that child's descendant.
  Store* store = zas::resolve(token);
  // Both tokens are resolved again because pointers taken before the overwrite could be dangling.
  Store* other = zas::resolve(held);
  if (other == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR {
    zas::Key key;
    // Cannot be refused here: set_value has already accepted the same group and name.
    key.build(group, name);
    // The path becomes the holder's path, group and attribute joined by kSeparator. Serializing
    // names the held store's sections by it, so it has to follow the key the store was last set
    // under.
    other->path = store->path;
    other->path.push_back(zas::kSeparator);
    other->path.append(key.view());
    // Linking makes the child's references count for this store and its ancestors, and lets
    // lookups from the child continue upwards.
    return child ? zas::link(*store, *other) : ZERR_OK;
  });
}

}  // namespace

ZERR WINAPI ZAS_SetSettingDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD value) {
  return set_dword(store, group, name, ZAS_DEFAULT_CONFIDENCE, value);
}
ZERR WINAPI ZAS_SetSettingConfidenceDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                          DWORD value) {
  return set_dword(store, group, name, confidence, value);
}

ZERR WINAPI ZAS_SetSettingDouble(ZASStore store, LPCSTR group, LPCSTR name, double value) {
  return set_double(store, group, name, ZAS_DEFAULT_CONFIDENCE, value);
}
ZERR WINAPI ZAS_SetSettingConfidenceDouble(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                           double value) {
  return set_double(store, group, name, confidence, value);
}

ZERR WINAPI ZAS_SetSettingString(ZASStore store, LPCSTR group, LPCSTR name, LPCSTR value) {
  return set_string(store, group, name, ZAS_DEFAULT_CONFIDENCE, value);
}
ZERR WINAPI ZAS_SetSettingConfidenceString(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                           LPCSTR value) {
  return set_string(store, group, name, confidence, value);
}

ZERR WINAPI ZAS_SetSettingBuffer(ZASStore store, LPCSTR group, LPCSTR name, LPCVOID data, DWORD size) {
  return set_bytes(store, group, name, ZAS_DEFAULT_CONFIDENCE, ZAS_TYPE_BUFFER, data, size);
}
ZERR WINAPI ZAS_SetSettingConfidenceBuffer(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                           LPCVOID data, DWORD size) {
  return set_bytes(store, group, name, confidence, ZAS_TYPE_BUFFER, data, size);
}

// The store owns the image from here on; the caller should not delete it while the value holds it.
ZERR WINAPI ZAS_SetSettingImage(ZASStore store, LPCSTR group, LPCSTR name, ImageDesc image) {
  return set_image(store, group, name, ZAS_DEFAULT_CONFIDENCE, image);
}
ZERR WINAPI ZAS_SetSettingConfidenceImage(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                          ImageDesc image) {
  return set_image(store, group, name, confidence, image);
}

// Records the token without making this store the parent: lookups in the held store do not reach
// this one, and it is not destroyed along with it.
ZERR WINAPI ZAS_SetSettingAttrStore(ZASStore store, LPCSTR group, LPCSTR name, ZASStore value) {
  return set_store(store, group, name, ZAS_DEFAULT_CONFIDENCE, value, false);
}
ZERR WINAPI ZAS_SetSettingConfidenceAttrStore(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                              ZASStore value) {
  return set_store(store, group, name, confidence, value, false);
}

// Also links the held store below this one, moving it away from any parent it had; it is then
// destroyed with its tree.
ZERR WINAPI ZAS_SetSettingAttrStoreChild(ZASStore store, LPCSTR group, LPCSTR name, ZASStore value) {
  return set_store(store, group, name, ZAS_DEFAULT_CONFIDENCE, value, true);
}
ZERR WINAPI ZAS_SetSettingConfidenceAttrStoreChild(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                   ZASStore value) {
  return set_store(store, group, name, confidence, value, true);
}
