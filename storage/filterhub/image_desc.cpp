// Making, copying, moving and deleting image descriptors.

#include <cstring>

#include "descriptor.h"
#include "filterhub.h"
#include "image_header.h"
#include "win/system.h"

using namespace filterhub;

namespace {

// Attributes a compatible descriptor does not take over from its source.
constexpr DWORD kNotInherited[] = {IMGATTR_POSITION1, IMGATTR_POSITION2, 9, 28, 29, 32, 35, 36, 37, 200};

}  // namespace

ZEXPORT ImageDesc WINAPI CreateImageDesc(STORAGEPROC proc, ZERR* status) {
  if (proc == nullptr) {
    report(status, ZERR_BAD_HANDLE);
    return 0;
  }
  const DWORD process = GetCurrentProcessId();
  // The size is needed before there is a block, so the filter must answer this message with null
  // data and a null status pointer.
  const DWORD private_size = proc(nullptr, STGMSG_GETDATASIZE, 0, 0, nullptr);
  NewBlock block = allocate_descriptor(sizeof(ImageHeader), private_size);
  if (block.handle == 0) {
    report(status, block.status);
    return 0;
  }
  auto* header = static_cast<ImageHeader*>(block.memory);
  header->signature = ImageHeader::kSignature;
  header->private_size = private_size;
  header->proc = proc;
  // Fills in the table's initial values. The process id and handle are set afterwards, since this
  // loop would overwrite them with 0.
  for (int row = 0; row < static_cast<int>(kImageFieldCount); ++row) header->put(row, kImageFields[row].initial);
  header->set_attr(IMGATTR_PROCESSID, process);
  header->set_attr(IMGATTR_HANDLE, block.handle);
  ZERR init = 0;
  proc(private_data(header), STGMSG_INIT, 0, 0, &init);
  GlobalUnlock(block.handle);
  // Only a negative status is a failure. The block is then freed without STGMSG_DESTROY, so a
  // filter failing its init must release what it had acquired itself.
  if (init < 0) {
    GlobalFree(block.handle);
    report(status, init);
    return 0;
  }
  report(status, 0);
  return block.handle;
}

ZEXPORT ZERR WINAPI DeleteImageDesc(ImageDesc image) {
  Locked<ImageHeader> desc(image);
  if (!desc) return desc.status();
  // An open image is closed first, while the filter's private data is still there for it to work
  // with.
  if (desc->attr(IMGATTR_STATE) & kStateOpen) CloseImage(image);
  ZERR ignored = 0;
  // The result is the filter's return value; what it writes to the status is dropped.
  const auto result = static_cast<ZERR>(desc->proc(desc.data(), STGMSG_DESTROY, 0, 0, &ignored));
  // The block stops carrying the descriptor signature before its memory is given back.
  desc->signature = 0;
  desc.free();
  return result;
}

ZEXPORT ImageDesc WINAPI CreateCompatibleImageDesc(ImageDesc source, ZERR* status) {
  Locked<ImageHeader> src(source);
  if (!src) {
    report(status, src.status());
    return 0;
  }
  NewBlock block = allocate_descriptor(sizeof(ImageHeader), src->private_size);
  if (block.handle == 0) {
    report(status, block.status);
    return 0;
  }
  auto* header = static_cast<ImageHeader*>(block.memory);
  // Takes over the signature, filter procedure, attributes and palette in one go. The lines below
  // then replace what must not be shared: a source state of 0x3 becomes 0, and the handle becomes
  // the new block's own.
  std::memcpy(header, src.get(), sizeof(ImageHeader));
  header->set_attr(IMGATTR_STATE, header->attr(IMGATTR_STATE) & ~(kStateOpen | kStateCreated));
  header->set_attr(IMGATTR_PROCESSID, GetCurrentProcessId());
  header->set_attr(IMGATTR_HANDLE, block.handle);
  for (DWORD id : kNotInherited) header->set_attr(id, 0);
  ZERR filled = 0;
  // The private area is not copied here; the filter fills it from the source's data, which stays
  // locked meanwhile.
  header->proc(private_data(header), STGMSG_CREATECOMPATIBLE, 0, reinterpret_cast<LPARAM>(src.data()), &filled);
  GlobalUnlock(block.handle);
  if (filled < 0) {
    GlobalFree(block.handle);
    report(status, filled);
    return 0;
  }
  report(status, 0);
  return block.handle;
}

ZEXPORT ZERR WINAPI MoveImageDesc(ImageDesc source, ImageDesc destination) {
  Locked<ImageHeader> src(source);
  if (!src) return src.status();
  Locked<ImageHeader> dst(destination);
  if (!dst) return dst.status();
  // The filter moves its private data into the destination's area, which
  // must hold it.
  const SIZE_T room = GlobalSize(destination) - sizeof(ImageHeader);
  // Checked before the header is copied, so a refusal leaves the destination unchanged.
  if (room < src->private_size) return ZERR_BAD_PARAM;
  // Moving a descriptor onto itself skips the copy, as memcpy does not allow overlapping blocks.
  if (src.get() != dst.get()) std::memcpy(dst.get(), src.get(), sizeof(ImageHeader));
  // The copied header brought the source's process id and handle along, so both are set again for
  // the destination.
  dst->set_attr(IMGATTR_PROCESSID, GetCurrentProcessId());
  dst->set_attr(IMGATTR_HANDLE, destination);
  ZERR moved = 0;
  // Both blocks stay allocated; the source's header is not cleared here, and its handle still has
  // to be deleted separately.
  src->proc(src.data(), STGMSG_MOVE, 0, reinterpret_cast<LPARAM>(dst.data()), &moved);
  return moved;
}
