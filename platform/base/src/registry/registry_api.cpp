// The registry functions over the stored roots.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "registry_store.h"
#include "win/handles.h"
#include "win/registry.h"

namespace zwin::registry {
namespace {

// Serves registry calls from stored hives, one per root. A handle stands for a root, a path and
// the access asked for, not for a key in memory, so each operation finds its key again and reports
// ERROR_KEY_DELETED if it has gone. Reads work on a snapshot of the hive; modifications run as a
// callback passed to change, which sets its changed flag when it alters something. The exported
// functions do their work inside guarded, except RegCloseKey, which frees what issue handed to the
// handle table.
struct OpenKey {
  int root = 0;
  std::string folded;   // path below the root, folded
  std::string spelled;  // as given when opened
  REGSAM access = 0;
};

// The three roots are fixed values in slot 0 of the table, which never
// issues a token there.
bool predefined(HKEY key, OpenKey& out) {
  // The roots are consecutive values, so the distance from HKEY_CLASSES_ROOT is the root's index.
  if (key < HKEY_CLASSES_ROOT || key > HKEY_LOCAL_MACHINE) return false;
  out = OpenKey{static_cast<int>(key - HKEY_CLASSES_ROOT), "", "", KEY_ALL_ACCESS};
  return true;
}

// The key behind a handle, or ERROR_INVALID_HANDLE.
LONG lookup(HKEY key, OpenKey& out) {
  if (predefined(key, out)) return ERROR_SUCCESS;
  const OpenKey* k = zwin::resolve<OpenKey>(key, ZWIN_KIND_REGKEY);
  if (k == nullptr) return ERROR_INVALID_HANDLE;
  // Copied out, so the rest of the call no longer depends on the handle's own record.
  out = *k;
  return ERROR_SUCCESS;
}

bool valid_sub(std::string_view sub) {
  // Empty is allowed and names the key itself. A backslash may only stand singly between two
  // parts; one at either end, or two in a row, is refused.
  return sub.empty() || (sub.front() != '\\' && sub.back() != '\\' && sub.find("\\\\") == std::string_view::npos);
}

// Null and "" mean the same to the callers: the key itself, or the value with the empty name.
std::string_view text_of(LPCSTR s) { return s == nullptr ? std::string_view{} : std::string_view(s); }

// The key and the hive it lives in; ERROR_KEY_DELETED when it is gone,
// ERROR_CANTREAD when the root's file cannot be read.
LONG existing(const OpenKey& k, std::shared_ptr<const Hive>& hive, const Key*& key) {
  key = nullptr;
  // The key found points into this hive, so the caller must keep the shared_ptr for as long as it
  // uses the key.
  hive = snapshot(k.root);
  if (hive == nullptr) return ERROR_CANTREAD;
  key = hive->key(k.folded);
  return key == nullptr ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

LONG issue(const OpenKey& k, PHKEY result) {
  auto copy = std::make_unique<OpenKey>(k);
  const HKEY token = zwin_handle_register(ZWIN_KIND_REGKEY, copy.get());
  if (token == 0) return ERROR_NOT_ENOUGH_MEMORY;
  // The table now owns the record until RegCloseKey takes it back. On the failure path above, the
  // unique_ptr still frees it.
  copy.release();
  *result = token;
  return ERROR_SUCCESS;
}

// Copies bytes into a caller's buffer of *size bytes; ERROR_MORE_DATA with
// the size needed when it does not fit. Null data asks for the size.
LONG give_data(const std::string& data, LPBYTE out, LPDWORD size) {
  if (size == nullptr) return out == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  const DWORD need = static_cast<DWORD>(data.size());
  // Nothing is copied in part: 10 bytes for a buffer of 4 leave the buffer alone and set the size
  // to 10.
  if (out != nullptr && *size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (out != nullptr) std::memcpy(out, data.data(), need);
  *size = need;
  return ERROR_SUCCESS;
}

// Copies a name with its NUL into a buffer of *size characters; *size
// becomes the length without the NUL.
LONG give_name(const std::string& name, LPSTR out, LPDWORD size) {
  if (out == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // The NUL must fit as well, so "Run" needs a size of 4 and reports 3. When the name does not
  // fit, the size is left as the caller gave it.
  if (name.size() >= *size) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG open_key(HKEY key, LPCSTR subkey, REGSAM access, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey k;
  if (LONG s = lookup(key, k); s != ERROR_SUCCESS) return s;
  const std::string_view sub = text_of(subkey);
  if (!valid_sub(sub)) return ERROR_BADKEY;
  std::shared_ptr<const Hive> hive;
  const Key* parent = nullptr;
  // Checking the open key first tells a deleted parent, ERROR_KEY_DELETED, from a subkey that was
  // never there, ERROR_FILE_NOT_FOUND.
  if (LONG s = existing(k, hive, parent); s != ERROR_SUCCESS) return s;
  // The access asked for is only recorded here; for_access compares it with what each later call
  // needs.
  OpenKey opened{k.root, join(k.folded, fold(sub)), join(k.spelled, sub), access};
  if (hive->key(opened.folded) == nullptr) return ERROR_FILE_NOT_FOUND;
  return issue(opened, result);
}

LONG create_key(HKEY key, LPCSTR subkey, REGSAM access, PHKEY result, LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey k;
  if (LONG s = lookup(key, k); s != ERROR_SUCCESS) return s;
  const std::string_view sub = text_of(subkey);
  if (!valid_sub(sub)) return ERROR_BADKEY;
  OpenKey made{k.root, join(k.folded, fold(sub)), join(k.spelled, sub), access};
  // A key that is there already is opened without the file's lock.
  const std::shared_ptr<const Hive> hive = snapshot(k.root);
  if (hive == nullptr) return ERROR_CANTREAD;
  if (hive->key(made.folded) != nullptr) {
    if (disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
    return issue(made, result);
  }
  bool created = false;
  const LONG s = change(k.root, [&](Hive& hive, bool& changed) -> LONG {
    const Key* parent = hive.key(k.folded);
    if (parent == nullptr) return ERROR_KEY_DELETED;
    // Looked up again because the key may have been created since the snapshot was taken. In that
    // case created stays false and the caller is told that an existing key was opened.
    if (hive.key(made.folded) != nullptr) return ERROR_SUCCESS;
    // The right to create is needed only once a key really has to be made; opening an existing one
    // through this function does not ask for it.
    if ((k.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    // Spell the new part as given, the existing part as it already is.
    hive.create(made.folded, join(parent->path, sub));
    changed = created = true;
    return ERROR_SUCCESS;
  });
  if (s != ERROR_SUCCESS) return s;
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return issue(made, result);
}

// A key to act on: the open key checked for the access needed.
LONG for_access(HKEY key, REGSAM needed, OpenKey& k) {
  if (LONG s = lookup(key, k); s != ERROR_SUCCESS) return s;
  // Every needed bit must be present, not just one of them. The predefined roots carry
  // KEY_ALL_ACCESS.
  return (k.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG query_value(HKEY key, LPCSTR name, LPDWORD type, LPBYTE data, LPDWORD size) {
  OpenKey k;
  if (LONG s = for_access(key, KEY_QUERY_VALUE, k); s != ERROR_SUCCESS) return s;
  std::shared_ptr<const Hive> hive;
  const Key* found = nullptr;
  if (LONG s = existing(k, hive, found); s != ERROR_SUCCESS) return s;
  const Value* v = found->find(text_of(name));
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  // Set before the data is copied, so the caller learns the type even when the answer is
  // ERROR_MORE_DATA.
  if (type != nullptr) *type = v->type;
  return give_data(v->data, data, size);
}

LONG set_value(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
  OpenKey k;
  if (LONG s = for_access(key, KEY_SET_VALUE, k); s != ERROR_SUCCESS) return s;
  // Null data is accepted only with size 0, which stores an empty value.
  if (data == nullptr && size != 0) return ERROR_NOACCESS;
  const std::string value_name(text_of(name));
  const std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
  return change(k.root, [&](Hive& hive, bool& changed) -> LONG {
    Key* target = hive.key(k.folded);
    if (target == nullptr) return ERROR_KEY_DELETED;
    Value* v = target->find(value_name);
    if (v == nullptr) {
      // New values go to the end, so the enumeration indexes of the others do not move.
      target->values.push_back(Value{value_name, type, bytes});
    } else if (v->type == type && v->data == bytes) {
      // Writing the same type and bytes again leaves changed unset.
      return ERROR_SUCCESS;
    } else {
      // Only type and data are replaced; the name keeps the spelling it was first stored with.
      v->type = type;
      v->data = bytes;
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG enum_key(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD class_size, PFILETIME last_write) {
  OpenKey k;
  if (LONG s = for_access(key, KEY_ENUMERATE_SUB_KEYS, k); s != ERROR_SUCCESS) return s;
  std::shared_ptr<const Hive> hive;
  const Key* found = nullptr;
  if (LONG s = existing(k, hive, found); s != ERROR_SUCCESS) return s;
  // The list is built afresh on each call, so an index is only meaningful while the subkeys stay
  // the same. Callers count up from 0 until ERROR_NO_MORE_ITEMS.
  const std::vector<std::string> names = hive->subkeys(k.folded);
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  // No class or write time is reported for a key: both outputs are zeroed, even if the name then
  // turns out not to fit.
  if (class_size != nullptr) *class_size = 0;
  if (last_write != nullptr) *last_write = FILETIME{0, 0};
  return give_name(names[index], name, name_size);
}

LONG enum_value(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD type, LPBYTE data,
                LPDWORD data_size) {
  OpenKey k;
  if (LONG s = for_access(key, KEY_QUERY_VALUE, k); s != ERROR_SUCCESS) return s;
  std::shared_ptr<const Hive> hive;
  const Key* found = nullptr;
  if (LONG s = existing(k, hive, found); s != ERROR_SUCCESS) return s;
  if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = found->values[index];
  // The name goes first, and if it does not fit, type and data are untouched. Once it is copied,
  // its size has become the length: after "Path" it is 4, too small for the same name again. A
  // caller repeating the call because the data did not fit must therefore reset the name size too.
  if (LONG s = give_name(v.name, name, name_size); s != ERROR_SUCCESS) return s;
  if (type != nullptr) *type = v.type;
  return give_data(v.data, data, data_size);
}

LONG delete_key(HKEY key, LPCSTR subkey, bool tree) {
  OpenKey k;
  if (LONG s = lookup(key, k); s != ERROR_SUCCESS) return s;
  const std::string_view sub = text_of(subkey);
  if (!valid_sub(sub)) return ERROR_BADKEY;
  const std::string target = join(k.folded, fold(sub));
  const bool keep = tree && subkey == nullptr;  // RegDeleteTree(key, NULL) empties the key
  // An empty target is the root itself, which may be emptied but not removed.
  if (target.empty() && !keep) return ERROR_ACCESS_DENIED;  // a root stays
  return change(k.root, [&](Hive& hive, bool& changed) -> LONG {
    // As in open_key, a deleted starting key is reported differently from a missing subkey.
    if (hive.key(k.folded) == nullptr) return ERROR_KEY_DELETED;
    Key* victim = hive.key(target);
    if (victim == nullptr) return ERROR_FILE_NOT_FOUND;
    // A plain delete refuses a key that still has subkeys; only the tree form takes them along.
    if (!tree && hive.has_subkeys(target)) return ERROR_ACCESS_DENIED;
    // The key itself survives in this case, so its values are cleared separately, and before
    // remove_tree alters the hive that victim points into.
    if (keep) victim->values.clear();
    hive.remove_tree(target, keep);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG delete_value(HKEY key, LPCSTR name) {
  OpenKey k;
  if (LONG s = for_access(key, KEY_SET_VALUE, k); s != ERROR_SUCCESS) return s;
  // Both sides are folded, so spellings that fold alike name the same value.
  const std::string folded_name = fold(text_of(name));
  return change(k.root, [&](Hive& hive, bool& changed) -> LONG {
    Key* target = hive.key(k.folded);
    if (target == nullptr) return ERROR_KEY_DELETED;
    auto it = std::find_if(target->values.begin(), target->values.end(),
                           [&](const Value& v) { return fold(v.name) == folded_name; });
    if (it == target->values.end()) return ERROR_FILE_NOT_FOUND;
    // Later values move down one index, so a caller deleting while it enumerates upwards would
    // skip the next one.
    target->values.erase(it);
    changed = true;
    return ERROR_SUCCESS;
  });
}

// Every entry: no exception leaves the platform.
template <class F>
LONG guarded(F&& body) {
  try {
    return body();
  } catch (...) {
    // Whatever was thrown is reported with this one code, so it does not always mean that memory
    // ran out.
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace
}  // namespace zwin::registry

using namespace zwin::registry;

extern "C" {

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD, REGSAM access, PHKEY result) {
  return guarded([&] { return open_key(key, subkey, access, result); });
}

// The unnamed parameters, among them the class and the security attributes, have no effect.
LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                            PHKEY result, LPDWORD disposition) {
  return guarded([&] { return create_key(key, subkey, access, result, disposition); });
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return guarded([&] { return query_value(key, name, type, data, size); });
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return guarded([&] { return set_value(key, name, type, data, size); });
}

LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPSTR class_name,
                          LPDWORD class_size, PFILETIME last_write) {
  // Done before enum_key, which sets the class size to 0 and would hide whether the buffer has
  // room for the NUL.
  if (class_name != nullptr && class_size != nullptr && *class_size > 0) class_name[0] = '\0';
  return guarded([&] { return enum_key(key, index, name, name_size, class_size, last_write); });
}

LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPDWORD type,
                          LPBYTE data, LPDWORD data_size) {
  return guarded([&] { return enum_value(key, index, name, name_size, type, data, data_size); });
}

LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subkey) {
  return guarded([&] { return delete_key(key, subkey, false); });
}

LONG WINAPI RegDeleteTreeA(HKEY key, LPCSTR subkey) {
  return guarded([&] { return delete_key(key, subkey, true); });
}

LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name) {
  return guarded([&] { return delete_value(key, name); });
}

LONG WINAPI RegFlushKey(HKEY key) {
  return guarded([&] {
    OpenKey k;
    if (LONG s = lookup(key, k); s != ERROR_SUCCESS) return s;
    // The flush covers the whole root, and since the key is not looked up in the hive, a handle to
    // a deleted key works too.
    return flush(k.root);
  });
}

LONG WINAPI RegCloseKey(HKEY key) {
  OpenKey k;
  // The roots have no record to free, so closing one succeeds and it stays usable.
  if (predefined(key, k)) return ERROR_SUCCESS;
  // Takes back the pointer that issue released; the unique_ptr deletes the record on return. A
  // null result means there was no such open key.
  std::unique_ptr<OpenKey> gone(static_cast<OpenKey*>(zwin_handle_unregister(key, ZWIN_KIND_REGKEY)));
  return gone ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
