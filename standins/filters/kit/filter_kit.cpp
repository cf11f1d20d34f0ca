/*
 * Holds the parts of the filter frame that do not depend on the filter class: attributes kept by
 * DefStorageProc, strings exchanged with callers, and the shared replies. storage_proc asks
 * common_reply before it looks at the filter object, and goes on to that object only on nullopt.
 */
#include "filter_kit.h"

#include "filter_file.h"

#include <cstring>

#include "win/system.h"
#include "win/types.h"

namespace zflt {

DWORD header_get(void* data, DWORD id, ZERR* status) {
  ZERR local = 0;
  const DWORD value = DefStorageProc(data, STGMSG_GETATTR, id, 0, &local);
  if (status != nullptr) *status = local;
  return value;
}

ZERR header_set(void* data, DWORD id, DWORD value) {
  ZERR status = 0;
  DefStorageProc(data, STGMSG_SETATTR, id, static_cast<LPARAM>(value), &status);
  return status;
}

Reply string_reply(const char* text, LPARAM buffer, ZERR size) {
  if (buffer == 0) return {0, ZERR_NULL};
  const size_t length = std::strlen(text);
  // The sign is tested before the cast, which would turn -1 into a huge size. The NUL counts too:
  // a text of 3 characters needs a size of 4.
  if (size < 0 || length + 1 > static_cast<size_t>(size)) return {0, ZERR_BUFFER_SMALL};
  std::memcpy(reinterpret_cast<char*>(buffer), text, length + 1);
  return {static_cast<DWORD>(length), 0};
}

bool read_name(LPARAM pointer, std::string* name) {
  if (pointer == 0) {
    name->clear();
    return true;
  }
  const auto* text = reinterpret_cast<const char*>(pointer);
  if (IsBadStringPtrA(text, kLongestName)) return false;
  // Looks one character past the limit, so a name of exactly kLongestName passes and a longer one
  // is told apart without reading to its end.
  const size_t length = strnlen(text, kLongestName + 1);
  if (length > kLongestName) return false;
  name->assign(text, length);
  return true;
}

ZERR ImageFilter::remove(void*) {
  if (name.empty()) return kBadName;
  return remove_file(name);
}

std::optional<Reply> common_reply(const FilterInfo& info, void* data, UINT message, WPARAM wParam, LPARAM lParam,
                                  ZERR status_in) {
  const auto id = static_cast<DWORD>(wParam);
  const bool constant = id >= IMGATTR_FILTERID && id <= IMGATTR_WRITECOMP;
  if (message == STGMSG_GETATTR && constant) {
    switch (id) {
      case IMGATTR_FILTERID:
        return Reply{info.id, 0};
      case IMGATTR_VERSION:
        return Reply{info.version, 0};
      case IMGATTR_DEFEXT:
        return string_reply(info.extension, lParam, status_in);
      case IMGATTR_FILTERCAPS:
        return Reply{info.caps, 0};
      default:
        // Only IMGATTR_WRITECOMP gets here, as `constant` bounds the id.
        return Reply{info.writable, 0};
    }
  }
  if (message == STGMSG_SETATTR && constant) return Reply{0, kReadOnlyAttr};
  if (data == nullptr && message != STGMSG_INIT) return Reply{0, -17};
  return std::nullopt;
}

}  // namespace zflt
