// The compressor object's exports and its property table.

#include <cstddef>

#include "codecs/compressor.h"
#include "core/object_access.h"
#include "core/property_entries.h"

namespace imglib {
namespace {

// Yields the first three arguments of a table entry: the property id, its name as text, and the
// byte offset of the member in IPLCompressor. The one name has to exist both as an IPLC_ constant
// and as a member, so a mismatch fails to compile.
#define FIELD(name) IPLC_##name, #name, static_cast<DWORD>(offsetof(IPLCompressor, name))

using namespace props;

// The formats dwCmpFmt may be set to. This is wider than what an image can be started with:
// check_layout refuses ZGCOMPRAW, ZGCOMPREE and ZGCOMPPACKDIB as coded formats.
constexpr DWORD kCodable = ZGCOMPG31D | ZGCOMPG32D | ZGCOMPTIFF2 | ZGCOMPG4 | ZGCOMPRAW | ZGCOMPPACKBYTES |
                           ZGCOMPREE | ZGCOMPJPEG | ZGCOMPPACKDIB;
static_assert(kCodable == 0x645F);
constexpr DWORD kLineFormats = ZGCOMPRAW | ZGCOMPREE | ZGCOMPPACKDIB;

constexpr PropertyEntry kCompProperties[] = {
    count(FIELD(uWidth)),
    count(FIELD(uHeight)),
    count(FIELD(uKFactor)),
    stated(FIELD(uBitsPerPixel), 1, 1, 24),
    stated(FIELD(uColorPlanes), 1, 1, 3),
    count(FIELD(uTileLength)),
    ranged(FIELD(uQuality), jpeg::kDefaultQuality, 0, jpeg::kMaxQuality),
    word(FIELD(dwOptSrcFmt), ZGCOMPREE, ZCLSET_F_READONLY),
    word(FIELD(lpfnDataDst)),
    word(FIELD(dwUserContext)),
    flags(FIELD(dwCmpFmt), kCodable, ZGCOMPG4),
    flags(FIELD(dwFmtFlags), IPL_COMP_FMTFLAGS, 0, ZCLSET_F_ZEROOK),
    flags(FIELD(dwSrcCmpFmt), kLineFormats, ZGCOMPREE),
};
static_assert(std::size(kCompProperties) == 13, "every compressor property of the table");

#undef FIELD

ZERR comp_table(ZCLSETTable& table) { return property_table(ObjectKind::compressor, kCompProperties, table); }

ZERR set_defaults(IPLCompressor& comp, ZCLSETTable table) { return ZCLSETTableInitialize(table, &comp); }

IPLCompressor* deref_comp(HIPLCOMP handle) { return deref_object<IPLCompressor>(handle); }

// The line format the codec takes without a conversion.
DWORD optimal_source(const IPLCompressor& c) {
  // Follows the properties as they stand now, not those of a running image. A fax format gives
  // ZGCOMPREE; JPEG at 8 bits gives ZGCOMPPACKDIB; PackBytes at 1 bit gives ZGCOMPRAW.
  const DWORD f = c.dwCmpFmt;
  if (f == ZGCOMPRAW || f == ZGCOMPPACKBYTES || f == ZGCOMPJPEG) return c.uBitsPerPixel == 1 ? ZGCOMPRAW : ZGCOMPPACKDIB;
  return ZGCOMPREE;
}

// Built anew for each call, so a callback or context set between two lines is handed over with the
// next one.
DataDestination destination_of(const IPLCompressor& c) { return {c.lpfnDataDst, c.dwUserContext}; }

ZERR start(IPLCompressor& c) {
  EncodeSetup s;
  s.format = c.dwCmpFmt;
  s.flags = c.dwFmtFlags;
  s.source = c.dwSrcCmpFmt;
  s.width = c.uWidth;
  s.height = c.uHeight;
  s.bits = c.uBitsPerPixel;
  s.planes = c.uColorPlanes;
  s.quality = c.uQuality;
  s.k_factor = c.uKFactor;
  return c.work.start(s, destination_of(c));
}

}  // namespace
}  // namespace imglib

using namespace imglib;

ZEXPORT ZERR WINAPI IPLCompOpen(HIPLCOMP* out) { return open_object<IPLCompressor>(out, comp_table, set_defaults); }

ZEXPORT ZERR WINAPI IPLCompClose(HIPLCOMP handle) { return close_object<IPLCompressor>(handle); }

ZEXPORT ZERR WINAPI IPLCompSet(HIPLCOMP handle, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  return set_property<IPLCompressor>(handle, comp_table, id, index, value, size);
}

ZEXPORT ZERR WINAPI IPLCompGet(HIPLCOMP handle, DWORD id, LONG index, LPVOID value, DWORD size) {
  IPLCompressor* comp = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = object_and_table(handle, comp_table, comp, table)) return status;
  // dwOptSrcFmt is derived, so it is worked out and stored just before the table read below picks
  // it up. This step is why the function does not go through a plain property read.
  if (id == IPLC_dwOptSrcFmt) comp->dwOptSrcFmt = optimal_source(*comp);
  return ZCLSETGet(table, comp, id, index, size, 0, 0, value, nullptr);
}

ZEXPORT ZERR WINAPI IPLCompStart(HIPLCOMP handle) {
  IPLCompressor* comp = deref_comp(handle);
  if (comp == nullptr) return ZERR_BAD_HANDLE;
  return start(*comp);
}

ZEXPORT ZERR WINAPI IPLCompress(HIPLCOMP handle, LPCVOID line) {
  IPLCompressor* comp = deref_comp(handle);
  if (comp == nullptr) return ZERR_BAD_HANDLE;
  if (line == nullptr) return ZERR_BAD_POINTER;
  return comp->work.compress(static_cast<const uint8_t*>(line), destination_of(*comp));
}

// Start, line, end and flush in that fixed order, each of the first three optional. With both
// option bits and a line, one call codes a whole one-line image. The first failure returns at once
// and skips the later steps.
ZEXPORT ZERR WINAPI IPLCompLine(HIPLCOMP handle, LPCVOID line, DWORD options) {
  IPLCompressor* comp = deref_comp(handle);
  if (comp == nullptr) return ZERR_BAD_HANDLE;
  if (options & IPL_COMP_START) {
    if (ZERR status = start(*comp)) return status;
  }
  const DataDestination destination = destination_of(*comp);
  // A null line is allowed here, unlike in IPLCompress, so that a call can only start or only end
  // an image.
  if (line != nullptr) {
    if (ZERR status = comp->work.compress(static_cast<const uint8_t*>(line), destination)) return status;
  }
  const bool at_end = options & IPL_COMP_END;
  if (at_end) {
    if (ZERR status = comp->work.end(destination)) return status;
  }
  // IPLCompress has no such step: what it leaves in a buffer that has not filled waits for this
  // flush. Without the end bit only a buffer at its threshold goes out; with it, whatever is left.
  return comp->work.flush(at_end, destination);
}
