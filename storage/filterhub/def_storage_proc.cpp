// The default filter procedure: the attributes an image descriptor keeps,
// and success for every message a filter may leave alone.

#include <cstring>

#include "descriptor.h"
#include "filterhub.h"
#include "format_word.h"
#include "image_header.h"

namespace filterhub {
namespace {

// Ids with a computed or fixed answer are settled in the switch; the rest go through the field
// table, and an id without a row there is refused.
Answer get_attribute(ImageHeader& header, void* data, DWORD id, LPARAM lParam, ZERR size) {
  switch (id) {
    // Not a field of its own but the created bit of the state, reduced to 0 or 1.
    case IMGATTR_WRITABLE:
      return {(header.attr(IMGATTR_STATE) & kStateCreated) ? 1u : 0u, 0};
    case IMGATTR_FORMATWORD:
      return get_format_word(header.proc, data);
    case IMGATTR_COMPTYPE:
      return get_type_number(header.proc, data);
    case IMGATTR_PALETTE:
      // The buffer's size comes as the status in; nothing is copied into a
      // buffer that cannot hold the whole palette.
      if (lParam == 0) return {0, ZERR_NULL};
      // The sign is tested first because a negative size would turn into a huge DWORD and pass the
      // comparison.
      if (size < 0 || static_cast<DWORD>(size) < IMG_PALETTE_BYTES) return {0, ZERR_BUFFER_SMALL};
      std::memcpy(reinterpret_cast<void*>(lParam), header.palette.data(), IMG_PALETTE_BYTES);
      return {IMG_PALETTE_BYTES, 0};
    case 27:
      return {0, ZERR_NOT_AVAILABLE};
    case 145:
    case 147:
      return {1, 0};
    case 150:
    case 151:
    case IMGATTR_FILTERCAPS:
    case IMGATTR_WRITECOMP:
      return {0, 0};
    case IMGATTR_LEVEL:
      return {IMGATTR_LEVEL_VALUE, 0};
    default:
      break;
  }
  const int row = image_field_row(id);
  if (row < 0) return {0, ZERR_BAD_ID};
  return {header.get(row), 0};
}

// Refusals leave the header untouched. An ordinary field answers with its old value, a flag with 0
// and the palette with its byte count.
Answer set_attribute(ImageHeader& header, void* data, DWORD id, LPARAM lParam) {
  const auto value = static_cast<DWORD>(lParam);
  switch (id) {
    // The state cannot be assigned whole: it changes through the writable attribute below or
    // through the set and clear messages.
    case IMGATTR_PROCESSID:
    case IMGATTR_STATE:
    case 129:
    case 145:
    case 147:
    case 150:
    case 151:
    case IMGATTR_FILTERCAPS:
    case IMGATTR_WRITECOMP:
    case IMGATTR_LEVEL:
      return {0, kReadOnly};
    case IMGATTR_WRITABLE: {
      const DWORD state = header.attr(IMGATTR_STATE);
      // Only the created bit moves and the other state bits are kept; the answer is the bit as it
      // was before.
      header.set_attr(IMGATTR_STATE, value != 0 ? state | kStateCreated : state & ~kStateCreated);
      return {(state & kStateCreated) ? 1u : 0u, 0};
    }
    case IMGATTR_FORMATWORD:
      return set_format_word(header.proc, data, value);
    case IMGATTR_COMPTYPE:
      return set_type_number(header.proc, data, value);
    case IMGATTR_PALETTE:
      if (lParam == 0) return {0, ZERR_NULL};
      // No size comes with a set, so lParam must point at a full IMG_PALETTE_BYTES.
      std::memcpy(header.palette.data(), reinterpret_cast<const void*>(lParam), IMG_PALETTE_BYTES);
      return {IMG_PALETTE_BYTES, 0};
    case 27:
      return {0, ZERR_NOT_AVAILABLE};
    default:
      break;
  }
  const int row = image_field_row(id);
  if (row < 0) return {0, ZERR_BAD_ID};
  // The rule is checked before the write, so a value that breaks it never reaches the field.
  switch (kImageFields[row].rule) {
    case FieldRule::kReadOnly:
      return {0, kReadOnly};
    // Setting it reports an unknown id, although the get path reads the same row.
    case FieldRule::kOwnHandle:
      return {0, ZERR_BAD_ID};
    case FieldRule::kSingleBit:
      if (!single_bit(value)) return {0, ZERR_BAD_PARAM};
      break;
    case FieldRule::kFlag:
      header.put(row, value != 0 ? 1 : 0);
      return {0, 0};
    case FieldRule::kDimension:
      // A value must fit the bytes of its field: with a width of 2, 65535 passes and 65536 is
      // refused.
      if (static_cast<DWORD>(value) >> (8 * kImageFields[row].width) != 0) return {0, ZERR_BAD_PARAM};
      break;
    case FieldRule::kPlain:
      break;
  }
  const DWORD old = header.get(row);
  header.put(row, value);
  return {old, 0};
}

// Messages 6, 7 and 8 on the state (2) and the format flags (144).
Answer change_bits(ImageHeader& header, void* data, UINT message, DWORD id, DWORD mask) {
  if (id == IMGATTR_FORMATWORD) return format_word_flags(header.proc, data, message, mask);
  if (id != IMGATTR_STATE && id != IMGATTR_FORMATFLAGS) return {0, ZERR_BAD_ID};
  // The answer is the masked bits before the change. With old bits 0110 and mask 0011 it is 0010;
  // clearing leaves 0100, setting leaves 0111, and the remaining message only reads.
  const DWORD old = header.attr(id);
  if (message == STGMSG_CLEARFLAGS) header.set_attr(id, old & ~mask);
  if (message == STGMSG_SETFLAGS) header.set_attr(id, old | mask);
  return {old & mask, 0};
}

}  // namespace
}  // namespace filterhub

using namespace filterhub;

// Answers the size and init messages before looking at `data`, then lets messages outside the
// attribute range succeed with 0. Only the attribute messages need a valid header, which header_of
// checks.
ZEXPORT DWORD WINAPI DefStorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  // Read before anything reports, because the same variable carries the palette buffer's size in
  // and the result out.
  const ZERR status_in = status != nullptr ? *status : 0;
  if (message == STGMSG_INIT || message == STGMSG_GETDATASIZE) {
    report(status, 0);
    return 0;
  }
  if (data == nullptr) {
    report(status, kBadDescriptor);
    return 0;
  }
  if (message < STGMSG_GETATTR || message > STGMSG_SETFLAGS) {
    report(status, 0);
    return 0;
  }
  ImageHeader* header = header_of<ImageHeader>(data);
  if (header == nullptr) {
    report(status, kBadDescriptor);
    return 0;
  }
  const auto id = static_cast<DWORD>(wParam);
  Answer answer;
  switch (message) {
    case STGMSG_GETATTR:
      answer = get_attribute(*header, data, id, lParam, status_in);
      break;
    case STGMSG_SETATTR:
      answer = set_attribute(*header, data, id, lParam);
      break;
    // The range check above leaves only the flag messages for this branch.
    default:
      answer = change_bits(*header, data, message, id, static_cast<DWORD>(lParam));
      break;
  }
  report(status, answer.status);
  return answer.value;
}
