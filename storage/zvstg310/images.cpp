// Single images: open by trying every file filter, create with the filter
// of a label, close, remove, and the image library's copy and move.

#include "checks.h"
#include "filterhub.h"
#include "imglib.h"
#include "zcl/files.h"

namespace zstg {
namespace {

// The close result is ignored because try_filter also comes here with images that never opened.
// The descriptor is deleted last, as closing still needs it.
void drop(ImageDesc image) {
  CloseImage(image);
  DeleteImageDesc(image);
}

// One file filter's try at the file: 0 with the open descriptor, or the
// status that sends the walk on (*walk_on) or ends it.
ZERR try_filter(const FilterRecord& r, LPCSTR name, ImageDesc* image, bool* walk_on) {
  ZERR status = 0;
  ImageDesc d = CreateImageDesc(r.storage_proc, &status);
  // Failing to make a descriptor ends the whole search, while a filter that merely refuses the
  // file lets the next one try.
  if (d == 0) {
    *walk_on = false;
    return status;
  }
  *walk_on = true;
  SetImageAttr(d, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name), &status);
  if (status == 0) {
    SetImageAttr(d, IMGATTR_OPENMODE, 0, &status);
    status = OpenImage(d);
  }
  if (status == 0) {
    *image = d;
    return 0;
  }
  // On this path the descriptor is still owned here; on success it has passed to the caller, who
  // must close it.
  drop(d);
  return status;
}

// Filters are tried in load order, so those listed in the INI file get the file before the
// built-in ones. The refusals of single filters are not kept: when none accepts the file, the
// answer is ZERR_UNKNOWN_FORMAT.
ZERR open_with_file_filters(const Session& s, LPCSTR name, ImageDesc* image) {
  for (UINT i = 0; i < s.storage_count && s.stores[i].storage_proc != nullptr; ++i) {
    if (!s.stores[i].disk) continue;
    bool walk_on = true;
    const ZERR status = try_filter(s.stores[i], name, image, &walk_on);
    if (status == 0 || !walk_on) return status;
  }
  return ZERR_UNKNOWN_FORMAT;
}

ZERR create_in(const FilterRecord& r, LPCSTR name, BOOL overwrite, ImageDesc image) {
  if (name != nullptr) {
    // Only a filter with the disk bit can be given a file name. With a null name the image is
    // created without one and this test does not apply.
    if (!r.disk) return ZERR_UNSUPPORTED;
    ZERR status = 0;
    SetImageAttr(image, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name), &status);
    if (status != 0) return status;
  }
  // A file written over stays until the new one is whole (STG_ImageClose).
  return name != nullptr && overwrite ? CreateImageReplacing(image) : CreateImage(image);
}

}  // namespace
}  // namespace zstg

using zstg::Session;

STGAPI ZERR WINAPI STG_ImageOpen(ZVStorageHandle session, LPCSTR name, ImageDesc* image) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (name == nullptr || image == nullptr) return ZERR_BAD_POINTER;
  *image = 0;
  if (!zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  // Checked before the walk, so that a missing file is reported as such and not as an unknown
  // format.
  if (!ZCLFileExists(name)) return ZERR_FILE_NOT_FOUND;
  return zstg::open_with_file_filters(*s, name, image);
}

STGAPI ZERR WINAPI STG_ImageCreate(ZVStorageHandle session, LPCSTR name, LPCSTR label, BOOL overwrite,
                                   ImageDesc* image) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (label == nullptr || image == nullptr) return ZERR_BAD_POINTER;
  *image = 0;
  if (!zstg::good_text(label)) return ZERR_BAD_POINTER;
  if (name != nullptr) {
    if (!zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
    // This only refuses an existing file when overwriting is off; with it on, create_in chooses
    // the replacing form of creation.
    if (!overwrite && ZCLFileExists(name)) return ZERR_EXISTS;
  }
  const zstg::FilterRecord* r = zstg::storage_by_label(*s, label);
  if (r == nullptr) return ZERR_UNKNOWN_FORMAT;
  ZERR status = 0;
  ImageDesc d = CreateImageDesc(r->storage_proc, &status);
  if (d == 0) return status;
  if ((status = zstg::create_in(*r, name, overwrite, d)) != 0) {
    // The descriptor is released through the public close, whose result is dropped so that the
    // caller gets the reason the creation failed.
    STG_ImageClose(session, d);
    return status;
  }
  *image = d;
  return 0;
}

STGAPI ZERR WINAPI STG_ImageClose(ZVStorageHandle session, ImageDesc image) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  // The close status is saved because the descriptor is deleted whatever it says. ZERR_NOT_OPEN
  // becomes 0, so an image that was never opened can be released by this call too.
  const ZERR closed = CloseImage(image);
  DeleteImageDesc(image);
  return closed == ZERR_NOT_OPEN ? 0 : closed;
}

STGAPI ZERR WINAPI STG_ImageRemove(ZVStorageHandle session, ImageDesc image) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  // An image written in place of a file goes, and the old file stays.
  DiscardImageReplacement(image);
  CloseImage(image);
  // Removal comes after the close but before the descriptor is deleted, because the descriptor is
  // what identifies the image. The results of these steps are not reported.
  RemoveImage(image);
  DeleteImageDesc(image);
  return 0;
}

STGAPI ZERR WINAPI STG_ImageCopy(ZVStorageHandle session, ImageDesc source, ImageDesc destination) {
  // Copy and move need nothing from the session but its image-library settings, so they ask only
  // for a live session.
  Session* s = zstg::resolve(session);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  return IPLImageCopy(source, destination, s->settings);
}

STGAPI ZERR WINAPI STG_ImageMove(ZVStorageHandle session, ImageDesc source, ImageDesc destination) {
  Session* s = zstg::resolve(session);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  return IPLImageMove(source, destination, s->settings);
}
