// Exports for stores themselves: creation, references, deletion of a key and
// iteration.

#include <cstring>

#include "store/store.h"

namespace {

using zas::Store;

// Copies text into a caller's buffer of `size` bytes (size > 0): -27 with a
// NUL at the last byte when it does not fit.
ZERR copy_out(std::string_view text, LPSTR buffer, DWORD size) {
  // Equal lengths do not fit, as the NUL needs a byte: "abc" wants size 4.
  if (text.size() < size) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return ZERR_OK;
  }
  // Relies on size being at least 1; both iterators reject 0 before they get here.
  std::memcpy(buffer, text.data(), size - 1);
  buffer[size - 1] = '\0';
  return ZERR_BUFFER_SMALL;
}

// The caller's text in a buffer of `size` bytes, or false when it has no NUL
// there.
bool read_in(LPCSTR buffer, DWORD size, std::string_view* text) {
  // Bounded by size, so a buffer without a NUL is not read past its end. The view points into the
  // caller's buffer and changes when that is written.
  const void* nul = std::memchr(buffer, '\0', size);
  if (nul == nullptr) return false;
  *text = std::string_view(buffer, static_cast<size_t>(static_cast<LPCSTR>(nul) - buffer));
  return true;
}

}  // namespace

ZERR WINAPI ZAS_Create(ZASStore* store) {
  if (store == nullptr) return ZERR_BAD_PARAM;
  return zas::guarded([&]() -> ZERR {
    Store* created = zas::create();
    // Creation yields null when no handle could be registered.
    if (created == nullptr) return ZERR_NO_MEMORY;
    *store = created->token;
    return ZERR_OK;
  });
}

ZERR WINAPI ZAS_AddRef(ZASStore store) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  // Counts for the ancestors too, which keeps the whole tree alive.
  zas::add_refs(*s, 1);
  return ZERR_OK;
}

ZERR WINAPI ZAS_Release(ZASStore store) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  // May destroy the whole tree, so no pointer into it may be used afterwards.
  return zas::release(*s);
}

// Gives 0 for the top of a tree. The parent's token comes without a reference, unlike the one from
// ZAS_GetSettingAttrStore.
ZERR WINAPI ZAS_GetParent(ZASStore store, ZASStore* parent) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (parent == nullptr) return ZERR_BAD_PARAM;
  *parent = s->parent != nullptr ? s->parent->token : 0;
  return ZERR_OK;
}

ZERR WINAPI ZAS_DeleteSetting(ZASStore store, LPCSTR group, LPCSTR name) {
  return zas::with_own_value(store, group, name, [&](Store& s, auto it) -> ZERR {
    zas::Value& value = it->second;
    if (value.type == ZAS_TYPE_ATTRIBUTESTORE) {
      if (Store* child = zas::resolve(value.word())) {
        // A child that is still referenced refuses the deletion, and the key stays in place.
        if (ZERR status = zas::unlink(s, value, *child)) return status;
      }
    }
    // If unlink destroyed the child, its token no longer resolves and only the fields are cleared;
    // an owned image is deleted here.
    zas::release_content(s, value);
    s.values.erase(it);
    return ZERR_OK;
  });
}

// The buffer holds the current group on entry and the next one on return. With attributes x and y
// in group a and z in group b, starting from an empty text yields a, then b, then an empty text as
// the end.
ZERR WINAPI ZAS_IterateSetting(ZASStore store, LPSTR group, DWORD size) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  std::string_view current;
  if (group == nullptr || size == 0 || !read_in(group, size, &current)) return ZERR_BAD_PARAM;
  return zas::guarded([&]() -> ZERR {
    auto& values = s->values;
    if (current.empty()) {
      // In an empty store the buffer already holds the empty text that marks the end.
      return values.empty() ? ZERR_OK : copy_out(zas::group_of(values.begin()->first), group, size);
    }
    std::string start(current);
    start.push_back(zas::kSeparator);
    // The separator is appended so that the search lands on the first key of exactly this group,
    // not on the group name as a mere prefix.
    auto it = values.lower_bound(start);
    if (it == values.end() || zas::group_of(it->first) != current) return ZERR_BAD_PARAM;
    while (it != values.end() && zas::group_of(it->first) == current) ++it;
    // The result may be the caller's own buffer's text: copy it out first.
    std::string next(it == values.end() ? std::string_view() : zas::group_of(it->first));
    // This overwrites the text that current views, so current must not be used after it.
    return copy_out(next, group, size);
  });
}

ZERR WINAPI ZAS_IterateAttribute(ZASStore store, LPCSTR group, LPSTR attribute, DWORD size) {
  Store* s = zas::resolve(store);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (group == nullptr || *group == '\0') return ZERR_BAD_PARAM;
  std::string_view current;
  if (attribute == nullptr || size == 0 || !read_in(attribute, size, &current)) return ZERR_BAD_PARAM;
  return zas::guarded([&]() -> ZERR {
    auto& values = s->values;
    std::string key(group);
    key.push_back(zas::kSeparator);
    const std::string_view wanted_group(group);
    decltype(values.begin()) next;
    if (current.empty()) {
      // Finds the first key at or after the group's prefix; the group check below decides whether
      // it belongs. An unknown group thus gives an empty text, not an error.
      next = values.lower_bound(key);
    } else {
      key.append(current);
      auto it = values.find(key);
      // Iteration continues from an existing key, so deleting the current attribute between calls
      // ends it with an error.
      if (it == values.end()) return ZERR_BAD_PARAM;
      next = std::next(it);
    }
    std::string result;
    // Stepping into another group or off the end leaves the result empty, which tells the caller
    // to stop.
    if (next != values.end() && zas::group_of(next->first) == wanted_group) result = zas::attribute_of(next->first);
    return copy_out(result, attribute, size);
  });
}
