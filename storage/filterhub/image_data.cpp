// Reading, writing and positioning the stored bytes of an open image.

#include <algorithm>

#include "descriptor.h"
#include "filterhub.h"
#include "image_header.h"
#include "image_replace.h"

using namespace filterhub;

namespace {

// The filter's end statuses as the data functions report them.
ZERR data_status(ZERR status) {
  if (status == STG_END_OF_IMAGE) return ZERR_END_OF_IMAGE;
  if (status == STG_END_OF_STRIP) return ZERR_END_OF_STRIP;
  return status;
}

// 0 when the image is open, else the status to report.
ZERR open_status(ImageDesc image) {
  ZERR status = 0;
  const DWORD state = GetImageAttr(image, IMGATTR_STATE, &status);
  // Descriptor errors are passed on as they are; any other failure to read the state counts as not
  // open.
  if (status == ZERR_BAD_HANDLE || status == kBadDescriptor) return status;
  return (status == 0 && (state & kStateOpen)) ? 0 : ZERR_NOT_OPEN;
}

}  // namespace

ZEXPORT ZERR WINAPI ImageDataRetrieve(ImageDesc image, LPVOID buffer, DWORD count, DWORD* read) {
  if (read != nullptr) *read = 0;
  if (ZERR status = open_status(image); status != 0) return status;
  ZERR status = 0;
  const DWORD got = CallStorageProc(image, STGMSG_RETRIEVE, count, reinterpret_cast<LPARAM>(buffer), &status);
  // A filter can never have delivered more than was asked.
  if (read != nullptr) *read = std::min(got, count);
  return data_status(status);
}

ZEXPORT ZERR WINAPI ImageDataStore(ImageDesc image, LPCVOID buffer, DWORD count, DWORD* written, DWORD end) {
  if (written != nullptr) *written = 0;
  if (ZERR status = open_status(image); status != 0) return status;
  // The end marker goes in through the status word, which the filter then uses for its result.
  auto status = static_cast<ZERR>(end);
  const DWORD taken =
      CallStorageProc(image, STGMSG_STORE, count, reinterpret_cast<LPARAM>(const_cast<void*>(buffer)), &status);
  if (written != nullptr) *written = std::min(taken, count);
  // note_store recognises the ends by their ZERR values, so it needs the translated status. Any
  // other failure marks a pending replacement as failed, and the old file is then kept at close.
  note_store(image, data_status(status));
  return data_status(status);
}

ZEXPORT ZERR WINAPI ImageDataSeek(ImageDesc image, LONG* first, LONG* second, BOOL by_pitch, DWORD bytes_per_line) {
  if (ZERR status = open_status(image); status != 0) {
    if (first != nullptr) *first = 0;
    if (second != nullptr) *second = 0;
    return status;
  }
  // The pointers are both input and output. Unlike the check above, which tolerates null when the
  // image is not open, a seek cannot go on without them.
  if (first == nullptr || second == nullptr) return ZERR_NULL;
  if (by_pitch && bytes_per_line == 0) return kBadPitch;
  // Each half carries 16 bits: first -1 and second 2 pack to 0xFFFF0002, and the int16_t casts
  // below bring -1 back. Larger values are cut, so 70000 travels as 4464.
  const DWORD position = (static_cast<DWORD>(*first & 0xFFFF) << 16) | static_cast<DWORD>(*second & 0xFFFF);
  ZERR status = 0;
  // A wParam of 0 tells the filter that the seek is not by line, which is why a pitch of 0 is
  // refused above.
  const DWORD result = CallStorageProc(image, STGMSG_SEEK, by_pitch ? bytes_per_line : 0, position, &status);
  *first = static_cast<int16_t>(result >> 16);
  *second = static_cast<int16_t>(result & 0xFFFF);
  return data_status(status);
}
