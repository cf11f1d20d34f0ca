// Opening, closing, creating and removing the image of a descriptor.

#include "descriptor.h"
#include "filterhub.h"
#include "image_header.h"
#include "image_replace.h"

using namespace filterhub;

namespace {

// Locks the descriptor and resets the two position words, as each of these
// calls does first.
struct StateCall {
  // When the handle cannot be locked, desc tests false and neither word is written. A caller must
  // then return desc.status() before it uses the other members, which all work through desc.
  explicit StateCall(ImageDesc image) : desc(image) {
    if (!desc) return;
    desc->set_attr(IMGATTR_POSITION1, 0);
    desc->set_attr(IMGATTR_POSITION2, 0);
  }
  DWORD state() const { return desc->attr(IMGATTR_STATE); }
  void set_state(DWORD state) { desc->set_attr(IMGATTR_STATE, state); }
  // The status starts at 0, so a procedure that leaves it alone counts as a success.
  ZERR send(UINT message) {
    ZERR status = 0;
    desc->proc(desc.data(), message, 0, 0, &status);
    return status;
  }
  Locked<ImageHeader> desc;
};

}  // namespace

ZEXPORT ZERR WINAPI OpenImage(ImageDesc image) {
  StateCall call(image);
  if (!call.desc) return call.desc.status();
  if (call.state() & kStateOpen) return ZERR_ALREADY_OPEN;
  // The created bit goes before the filter is asked, so a failed open leaves it cleared too.
  call.set_state(call.state() & ~kStateCreated);
  const ZERR status = call.send(STGMSG_OPEN);
  if (status == 0) call.set_state(call.state() | kStateOpen);
  return status;
}

namespace {

ZERR close_image(ImageDesc image) {
  StateCall call(image);
  if (!call.desc) return call.desc.status();
  if (!(call.state() & kStateOpen)) return ZERR_NOT_OPEN;
  const ZERR status = call.send(STGMSG_CLOSE);
  // Both bits go whatever the filter answered: a close that fails still leaves the descriptor
  // closed, and a second CloseImage gets ZERR_NOT_OPEN.
  call.set_state(call.state() & ~(kStateOpen | kStateCreated));
  return status;
}

}  // namespace

ZEXPORT ZERR WINAPI CloseImage(ImageDesc image) {
  const ZERR status = close_image(image);
  // ZERR_NOT_OPEN means no close was sent, so there is nothing to finish. Other statuses, failures
  // included, are passed on, after the StateCall in close_image has gone.
  return status == ZERR_NOT_OPEN ? status : finish_replacement(image, status);
}

ZEXPORT ZERR WINAPI CreateImage(ImageDesc image) {
  StateCall call(image);
  if (!call.desc) return call.desc.status();
  if (call.state() & kStateOpen) return ZERR_ALREADY_OPEN;
  const ZERR status = call.send(STGMSG_CREATE);
  if (status == 0) call.set_state(call.state() | kStateOpen | kStateCreated);
  return status;
}

ZEXPORT ZERR WINAPI RemoveImage(ImageDesc image) {
  StateCall call(image);
  if (!call.desc) return call.desc.status();
  if (call.state() & kStateOpen) return ZERR_ALREADY_OPEN;
  return call.send(STGMSG_REMOVE);
}
