// Reading and writing image attributes, and messages of the caller's own.

#include <cstring>

#include "descriptor.h"
#include "filterhub.h"
#include "format_word.h"
#include "image_header.h"

using namespace filterhub;

ZEXPORT DWORD WINAPI GetImageAttr(ImageDesc image, DWORD id, ZERR* status) {
  // Answered before the descriptor is locked, so this id needs no valid image.
  if (id == IMGATTR_LEVEL) {
    report(status, 0);
    return IMGATTR_LEVEL_VALUE;
  }
  Locked<ImageHeader> desc(image);
  if (!desc) {
    report(status, desc.status());
    return 0;
  }
  Answer answer = call_filter(desc->proc, desc.data(), STGMSG_GETATTR, id, 0);
  // A filter's own answer for 20 gives way to the word that 143 and 144 make.
  if (id == IMGATTR_FORMATWORD && answer.value != 0) answer = get_format_word(desc->proc, desc.data());
  report(status, answer.status);
  return answer.value;
}

ZEXPORT DWORD WINAPI GetImageAttrString(ImageDesc image, DWORD id, LPVOID buffer, DWORD size, ZERR* status) {
  report(status, 0);
  Locked<ImageHeader> desc(image);
  if (!desc) {
    // The caller's buffer becomes an empty string when the descriptor is refused, provided it has
    // room for the terminator.
    if (buffer != nullptr && size > 0) *static_cast<char*>(buffer) = '\0';
    report(status, desc.status());
    return 0;
  }
  // The buffer's size travels to the filter in the status word, since lParam already carries the
  // pointer.
  const Answer answer = call_filter(desc->proc, desc.data(), STGMSG_GETATTR, id, reinterpret_cast<LPARAM>(buffer),
                                    static_cast<ZERR>(size));
  report(status, answer.status);
  return answer.value;
}

ZEXPORT DWORD WINAPI SetImageAttr(ImageDesc image, DWORD id, LPARAM value, ZERR* status) {
  Locked<ImageHeader> desc(image);
  if (!desc) {
    report(status, desc.status());
    return 0;
  }
  // The open and created bits decide whether data calls are let through, so callers cannot change
  // them here and the filter is not asked.
  if (id == IMGATTR_STATE) {
    report(status, kReadOnly);
    return 0;
  }
  Answer answer = call_filter(desc->proc, desc.data(), STGMSG_SETATTR, id, value);
  // A filter that fails the word has it set through 143 and 144 instead.
  if (id == IMGATTR_FORMATWORD && answer.status < 0) {
    answer = set_format_word(desc->proc, desc.data(), static_cast<DWORD>(value));
  }
  report(status, answer.status);
  return answer.value;
}

ZEXPORT DWORD WINAPI CallStorageProc(ImageDesc image, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  Locked<ImageHeader> desc(image);
  if (!desc) {
    report(status, desc.status());
    return 0;
  }
  // The caller's status is read as well as written, so it must be initialised before the call.
  // ImageDataStore passes its end marker to the filter this way.
  const Answer answer =
      call_filter(desc->proc, desc.data(), message, wParam, lParam, status != nullptr ? *status : 0);
  report(status, answer.status);
  return answer.value;
}
