// IPLStorage: filter slots loaded by library name, and descriptors and
// files opened through them.

#include "ipl/storage.h"

#include <cstring>
#include <string>

#include "copy/copy_job.h"
#include "copy/copy_rules.h"
#include "copy/copy_status.h"
#include "copy/descriptor_attrs.h"
#include "core/status.h"
#include "copy/direct_transfer.h"
#include "core/object_handle.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "storage/memory_filter.h"
#include "stgfilter.h"
#include "win/module.h"
#include "win/profile.h"
#include "zcl/files.h"

namespace imglib::storage {
namespace {

constexpr int kSlots = 30;
constexpr int kMaxInUse = 20;
constexpr size_t kNameChars = 80;

struct Storage {
  static constexpr DWORD kTag = 0xABC2;
  DWORD tag;
  LONG nNumFilters;
  char szFltNames[kSlots][kNameChars];
  DWORD uFltID[kSlots];
  HMODULE modules[kSlots];
  STORAGEPROC procs[kSlots];
};

Storage* deref(HIPLSTORAGE h) { return deref_object<Storage>(h); }

std::string filter_path() {
  char dir[260] = {};
  GetPrivateProfileStringA("Defaults", "FilterPath", "", dir, sizeof dir, "Zivra200.ini");
  return dir;
}

void clear_slot(Storage& s, int slot) {
  if (s.modules[slot] != 0) FreeLibrary(s.modules[slot]);
  s.modules[slot] = 0;
  s.procs[slot] = nullptr;
  s.uFltID[slot] = 0;
}

}  // namespace

// Loads a filter library by name from [Defaults] FilterPath and binds its
// entry.
ZERR load_filter(const char* name, HMODULE* module, STORAGEPROC* proc) {
  *module = 0;
  *proc = nullptr;
  const std::string dir = filter_path();
  if (ZERR s = ZCLLoadLibraryFromPath(dir.c_str(), name, module); s != ZERR_OK) return s;
  *proc = reinterpret_cast<STORAGEPROC>(reinterpret_cast<void*>(GetProcAddress(*module, "StorageProc")));
  return ZERR_OK;
}

}  // namespace imglib::storage

using namespace imglib;
using namespace imglib::storage;

ZEXPORT ZERR WINAPI IPLStorageOpen(HIPLSTORAGE* storage) {
  if (storage == nullptr) return ZERR_BAD_POINTER;
  *storage = 0;
  Storage* object = nullptr;
  return create_object(*storage, object);
}

ZEXPORT ZERR WINAPI IPLStorageClose(HIPLSTORAGE storage) {
  Storage* s = deref(storage);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  for (int i = 0; i < s->nNumFilters && i < kSlots; ++i) clear_slot(*s, i);
  destroy_object(s);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI StorageFilterLoad(HIPLSTORAGE storage, LONG slot) {
  Storage* s = deref(storage);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (slot < 0 || slot >= kSlots) return ZERR_BAD_VALUE;
  clear_slot(*s, slot);
  char name[kNameChars];
  std::memcpy(name, s->szFltNames[slot], kNameChars);
  name[kNameChars - 1] = 0;
  HMODULE module = 0;
  STORAGEPROC proc = nullptr;
  if (ZERR st = load_filter(name, &module, &proc); st != ZERR_OK) return st;
  s->modules[slot] = module;
  if (proc == nullptr) {
    clear_slot(*s, slot);
    return ZERR_OK;
  }
  s->procs[slot] = proc;
  ZERR st = 0;
  const DWORD id = proc(nullptr, STGMSG_GETATTR, IMGATTR_FILTERID, 0, &st);
  if (st < 0) {
    clear_slot(*s, slot);
    return st;
  }
  s->uFltID[slot] = id;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLStorageSet(HIPLSTORAGE storage, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  Storage* s = deref(storage);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  switch (id) {
    case IPLST_nNumFilters:
      if (size != sizeof(LONG)) return ZERR_PARAM_SIZE;
      if (static_cast<LONG>(value) < 0 || static_cast<LONG>(value) > kMaxInUse) return ZERR_BAD_VALUE;
      s->nNumFilters = static_cast<LONG>(value);
      return ZERR_OK;
    case IPLST_szFltNames: {
      if (index < 0 || index >= kSlots) return ZERR_BAD_VALUE;
      const auto* text = reinterpret_cast<const char*>(value);
      if (text == nullptr) return ZERR_BAD_POINTER;
      const size_t n = strnlen(text, kNameChars - 1);
      std::memset(s->szFltNames[index], 0, kNameChars);
      std::memcpy(s->szFltNames[index], text, n);
      StorageFilterLoad(storage, index);
      return ZERR_OK;
    }
    case IPLST_uFltID:
      return ZERR_BAD_ID;
    default:
      return ZERR_BAD_ID;
  }
}

ZEXPORT ZERR WINAPI IPLStorageGet(HIPLSTORAGE storage, DWORD id, LONG index, LPVOID value, DWORD size) {
  Storage* s = deref(storage);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (value == nullptr) return ZERR_BAD_POINTER;
  switch (id) {
    case IPLST_nNumFilters:
      if (size != sizeof(LONG)) return ZERR_PARAM_SIZE;
      std::memcpy(value, &s->nNumFilters, sizeof(LONG));
      return ZERR_OK;
    case IPLST_uFltID:
      if (index < 0 || index >= kSlots) return ZERR_BAD_VALUE;
      if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
      std::memcpy(value, &s->uFltID[index], sizeof(DWORD));
      return ZERR_OK;
    case IPLST_szFltNames: {
      if (index < 0 || index >= kSlots) return ZERR_BAD_VALUE;
      if (size == 0) return ZERR_PARAM_SIZE;
      const size_t n = std::min<size_t>(strnlen(s->szFltNames[index], kNameChars - 1), size - 1);
      std::memcpy(value, s->szFltNames[index], n);
      static_cast<char*>(value)[n] = 0;
      return ZERR_OK;
    }
    default:
      return ZERR_BAD_ID;
  }
}

namespace imglib::storage {
namespace {

// The in-memory filter, loaded on first need for the whole library, and the
// settings object of the copies that IPLStorageGetImage makes.
HMODULE g_memory_module = 0;
STORAGEPROC g_memory_proc = nullptr;
HIPLSETTINGS g_memory_settings = 0;

}  // namespace

ZERR memory_filter(STORAGEPROC* proc) {
  if (g_memory_proc == nullptr) {
    HMODULE module = 0;
    STORAGEPROC p = nullptr;
    if (ZERR s = load_filter("ZMEM32.FLT", &module, &p); s != ZERR_OK) return s;
    if (p == nullptr) {
      FreeLibrary(module);
      return copy::kFilterNotLoaded;
    }
    HIPLSETTINGS settings = 0;
    if (ZERR s = IPLSettingsOpen(&settings); s != ZERR_OK) {
      FreeLibrary(module);
      return s;
    }
    g_memory_module = module;
    g_memory_proc = p;
    g_memory_settings = settings;
  }
  *proc = g_memory_proc;
  return ZERR_OK;
}

HIPLSETTINGS memory_settings() { return g_memory_settings; }

void release_memory_filter() {
  if (g_memory_settings != 0) IPLSettingsClose(g_memory_settings);
  if (g_memory_module != 0) FreeLibrary(g_memory_module);
  g_memory_settings = 0;
  g_memory_module = 0;
  g_memory_proc = nullptr;
}

}  // namespace imglib::storage

ZEXPORT ZERR WINAPI IPLStorageCreateDescrip(HIPLSTORAGE storage, DWORD indexOrId, ImageDesc* descriptor,
                                            DWORD options) {
  if (descriptor == nullptr) return ZERR_BAD_POINTER;
  *descriptor = 0;
  STORAGEPROC proc = nullptr;
  if ((options & IPL_STG_BY_ID) && indexOrId == copy::kMemoryFilterId) {
    if (ZERR s = memory_filter(&proc); s != ZERR_OK) return s;
  } else {
    Storage* s = deref(storage);
    if (s == nullptr) return ZERR_BAD_HANDLE;
    const LONG used = std::min<LONG>(s->nNumFilters, kSlots);
    if (options & IPL_STG_BY_ID) {
      for (LONG i = 0; i < used && proc == nullptr; ++i) {
        if (s->procs[i] != nullptr && s->uFltID[i] == indexOrId) proc = s->procs[i];
      }
    } else if (static_cast<LONG>(indexOrId) >= 0 && static_cast<LONG>(indexOrId) < used) {
      proc = s->procs[indexOrId];
    }
    if (proc == nullptr) return copy::kFilterNotLoaded;
  }
  ZERR status = 0;
  *descriptor = CreateImageDesc(proc, &status);
  return *descriptor == 0 ? (status != 0 ? status : ZERR_NO_MEMORY) : ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLStorageFileOpen(HIPLSTORAGE storage, ImageDesc* descriptor, LPCSTR fileName) {
  if (descriptor == nullptr) return ZERR_BAD_POINTER;
  *descriptor = 0;
  if (fileName == nullptr || fileName[0] == 0) return copy::kFileSpec;
  Storage* s = deref(storage);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  const std::string name(fileName, strnlen(fileName, 260));
  for (LONG i = 0; i < std::min<LONG>(s->nNumFilters, kSlots); ++i) {
    if (s->procs[i] == nullptr) continue;
    ImageDesc d = 0;
    if (ZERR st = IPLStorageCreateDescrip(storage, static_cast<DWORD>(i), &d, 0); st != ZERR_OK) return st;
    ZERR st = 0;
    const DWORD caps = GetImageAttr(d, IMGATTR_FILTERCAPS, &st);
    if (st == ZERR_OK && (caps & STGCAPS_DISK)) {
      SetImageAttr(d, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name.c_str()), &st);
      SetImageAttr(d, IMGATTR_OPENMODE, 0, &st);
      if (OpenImage(d) == ZERR_OK) {
        *descriptor = d;
        return ZERR_OK;
      }
    }
    DeleteImageDesc(d);
  }
  return copy::kUnknownFileFormat;
}

ZEXPORT ZERR WINAPI IPLStorageFileClose(ImageDesc descriptor) {
  if (descriptor == 0) return ZERR_OK;
  CloseImage(descriptor);
  DeleteImageDesc(descriptor);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLConvertZCFToZIF(DWORD format, DWORD* kind) {
  if (kind == nullptr) return ZERR_BAD_POINTER;
  *kind = (format == ZGCOMPRAW || format == ZGCOMPPACKDIB) ? 2 : format == ZGCOMPREE ? 4 : 1;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLStorageFileCache(HIPLSTORAGE storage, ImageDesc* memory, LPCSTR fileName, HIPLSETTINGS settings) {
  if (memory == nullptr) return ZERR_BAD_POINTER;
  *memory = 0;
  ImageDesc file = 0;
  if (ZERR s = IPLStorageFileOpen(storage, &file, fileName); s != ZERR_OK) return s;
  ZERR s = 0;
  GetImageAttr(file, IMGATTR_BITSPERSAMPLE, &s);
  ImageDesc cached = 0;
  if (s == ZERR_OK) s = IPLStorageCreateDescrip(0, copy::kMemoryFilterId, &cached, IPL_STG_BY_ID);
  if (s == ZERR_OK) s = IPLImageCopy(file, cached, settings);
  IPLStorageFileClose(file);
  // A page read with a data error is kept: its undecodable lines are white.
  if (s != ZERR_OK && s != ZERR_BAD_DATA) {
    if (cached != 0) DeleteImageDesc(cached);
    return s;
  }
  *memory = cached;
  return s;
}

ZEXPORT ZERR WINAPI IPLStoragePutImage(ImageDesc memory, HIPLIMAGE image) {
  ZERR s = 0;
  DWORD format = 0;
  if (s = IPLImageGet(image, IPLI_dwCmpFmt, 0, &format, sizeof format); s != ZERR_OK) return s;
  DWORD kind = 0;
  IPLConvertZCFToZIF(format, &kind);
  // The image is held first: the filter can only present an image it holds
  // as a kind. Should that fail, the image goes back to the caller.
  SetImageAttr(memory, IMGATTR_MEMIMAGE, static_cast<LPARAM>(image), &s);
  if (s != ZERR_OK) return s;
  SetImageAttr(memory, IMGATTR_MEMKIND, static_cast<LPARAM>(kind), &s);
  if (s != ZERR_OK) {
    ZERR t = 0;
    SetImageAttr(memory, IMGATTR_MEMIMAGE, 0, &t);
  }
  return s;
}

namespace imglib::storage {
namespace {

constexpr DWORD kOffersCodedOnly = 0x1;
// The kinds an in-memory descriptor presents its page as (IMGATTR_MEMKIND).
constexpr DWORD kKindLines = 2, kKindRuns = 4, kKindBitmap = 0x20;
// Of the in-memory filter: holds the image decoded from the coded data it
// holds, and keeps the data beside it while the image's lines stay as made.
constexpr DWORD kAttrHoldDecoded = 231;
// Of the in-memory filter: the status of a failed decoding of the coded data
// it holds alone (0: none), forgotten when those data change.
constexpr DWORD kAttrDecodeFailed = 232;

// A new in-memory descriptor holding a copy of `descriptor` (as lines when
// `lines`: the filter keeps lines as an image, coded data as it comes),
// copied with the shared settings and copy options 0, which are restored.
ZERR copy_to_memory(ImageDesc descriptor, bool lines, ImageDesc* memory) {
  *memory = 0;
  ImageDesc held = 0;
  if (ZERR s = IPLStorageCreateDescrip(0, copy::kMemoryFilterId, &held, IPL_STG_BY_ID); s != ZERR_OK) return s;
  const HIPLSETTINGS settings = memory_settings();
  DWORD saved = 0;
  ZERR s = ZERR_OK;
  if (lines) SetImageAttr(held, IMGATTR_COMPFORMAT, ZGCOMPRAW, &s);
  if (s == ZERR_OK) s = IPLGet(settings, IPLS_dwCopyOptions, 0, &saved, sizeof saved);
  if (s == ZERR_OK) s = IPLSet(settings, IPLS_dwCopyOptions, 0, 0, sizeof(DWORD));
  if (s == ZERR_OK) {
    s = IPLImageCopy(descriptor, held, settings);
    IPLSet(settings, IPLS_dwCopyOptions, 0, saved, sizeof saved);
  }
  if (s != ZERR_OK) {
    DeleteImageDesc(held);
    return s;
  }
  *memory = held;
  return ZERR_OK;
}

// Whether an in-memory descriptor holds its page only as coded data. One
// that presents lines, runs or a bitmap holds more than coded data: its
// kind answers that without the offers, which weigh whether kept coded data
// still stand for the lines (a pass over the whole page).
bool holds_coded_only(ImageDesc memory) {
  ZERR s = ZERR_OK;
  const DWORD kind = GetImageAttr(memory, IMGATTR_MEMKIND, &s);
  if (s == ZERR_OK && (kind == kKindLines || kind == kKindRuns || kind == kKindBitmap)) return false;
  s = ZERR_OK;
  const DWORD offers = GetImageAttr(memory, copy::kAttrOffers, &s);
  return s == ZERR_OK && offers == kOffersCodedOnly;
}

// Lines of a page an in-memory descriptor holds coded: the page is decoded
// by a copy into lines, and the descriptor holds the copy's image, keeping
// the coded data beside it: a reader that leaves the lines as they are
// leaves a page whose coded form is still there to be written unchanged.
// A page that does not decode whole is left coded, and the copy's status
// (-22 for broken coded data) is returned; the descriptor keeps it, so the
// same data are not decoded again only to fail again (a page on the screen
// is asked for its lines at every paint). Running out of memory is not the
// data's fault and is not kept.
ZERR decode_in_place(ImageDesc memory) {
  ZERR noted = ZERR_OK;
  if (const auto failed = static_cast<ZERR>(GetImageAttr(memory, kAttrDecodeFailed, &noted));
      noted == ZERR_OK && failed != ZERR_OK)
    return failed;
  ImageDesc lines = 0;
  if (ZERR s = copy_to_memory(memory, true, &lines); s != ZERR_OK) {
    if (s != ZERR_NO_MEMORY) SetImageAttr(memory, kAttrDecodeFailed, static_cast<LPARAM>(s), &noted);
    return s;
  }
  copy::Attrs l(lines);
  const auto image = static_cast<HIPLIMAGE>(l.get(IMGATTR_MEMIMAGE));
  if (l.status() == ZERR_OK && image != 0) l.set(IMGATTR_MEMIMAGE, 0);  // taken out of the copy
  ZERR s = l.status() != ZERR_OK ? l.status() : image == 0 ? ZERR_NOT_FOUND : ZERR_OK;
  DeleteImageDesc(lines);
  if (s != ZERR_OK) return s;
  SetImageAttr(memory, kAttrHoldDecoded, static_cast<LPARAM>(image), &s);
  if (s == ZERR_OK) return ZERR_OK;
  // Not held: the image is nobody's but ours.
  ZERR t = ZERR_OK;
  if (static_cast<HIPLIMAGE>(GetImageAttr(memory, IMGATTR_MEMIMAGE, &t)) != image) IPLImageClose(image);
  return s;
}

}  // namespace
}  // namespace imglib::storage

ZEXPORT ZERR WINAPI IPLStorageGetImage(ImageDesc descriptor, ImageDesc* memory, HIPLIMAGE* image, DWORD format,
                                       DWORD options) {
  if (image == nullptr || memory == nullptr) return ZERR_BAD_POINTER;
  *image = 0;
  *memory = 0;
  copy::Attrs d(descriptor);
  const DWORD id = d.get(IMGATTR_FILTERID);
  const DWORD bits = d.get(IMGATTR_BITSPERSAMPLE);
  const DWORD samples = d.get(IMGATTR_SAMPLESPERPIXEL);
  if (d.status() != ZERR_OK) return d.status();
  if ((options & IPL_STG_BITONAL) && (bits != 1 || samples != 1)) return kBadBits;
  DWORD kind = 0;
  IPLConvertZCFToZIF(format, &kind);
  ImageDesc held = descriptor;
  const bool copied = id != copy::kMemoryFilterId;
  if (copied) {
    // Lines asked for are copied as lines.
    if (ZERR s = copy_to_memory(descriptor, copy::is_uncoded(format), &held); s != ZERR_OK) return s;
  } else if (kind != 1 && holds_coded_only(held)) {
    if (ZERR s = decode_in_place(held); s != ZERR_OK) return s;
  }
  copy::Attrs m(held);
  m.set(IMGATTR_MEMKIND, kind);
  const auto got = static_cast<HIPLIMAGE>(m.get(IMGATTR_MEMIMAGE));
  if (m.status() != ZERR_OK) {
    // The in-memory copy made here is nobody's if it is not handed out.
    if (copied) DeleteImageDesc(held);
    return m.status();
  }
  *image = got;
  *memory = held;
  if (copied && (options & IPL_STG_DELETE_SOURCE)) return DeleteImageDesc(descriptor);
  return ZERR_OK;
}
