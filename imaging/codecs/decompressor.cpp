// The decompressor object's exports and its property table.

#include <cstddef>

#include "codecs/decompressor.h"
#include "core/object_access.h"
#include "core/property_entries.h"

namespace imglib {
namespace {

#define FIELD(name) IPLD_##name, #name, static_cast<DWORD>(offsetof(IPLDecompressor, name))

using namespace props;

constexpr DWORD kDecodable = ZGCOMPG31D | ZGCOMPG32D | ZGCOMPTIFF2 | ZGCOMPG4 | ZGCOMPRAW | ZGCOMPPACKBYTES |
                             ZGCOMPREE | ZGCOMPRLE4 | ZGCOMPRLE8 | ZGCOMPJPEG | ZGCOMPPACKDIB;
static_assert(kDecodable == 0x7C5F);
// What lines may be delivered as. ZGCOMPRLE4, ZGCOMPRLE8 and ZGCOMPJPEG can be decoded but not
// asked for as output, which is the whole difference from kDecodable.
constexpr DWORD kDestFormats = ZGCOMPG31D | ZGCOMPG32D | ZGCOMPTIFF2 | ZGCOMPG4 | ZGCOMPRAW | ZGCOMPPACKBYTES |
                               ZGCOMPREE | ZGCOMPPACKDIB;
static_assert(kDestFormats == 0x445F);

constexpr PropertyEntry kDecompProperties[] = {
    count(FIELD(uWidth)),
    count(FIELD(uHeight)),
    count(FIELD(uPitch)),
    stated(FIELD(uBitsPerPixel), 1, 1, 24),
    stated(FIELD(uColorPlanes), 1, 1, 3),
    count(FIELD(uKFactor)),
    count(FIELD(uTileLength)),
    word(FIELD(lpfnDataSrc)),
    word(FIELD(dwUserContext)),
    word(FIELD(dwCompDataOffset)),
    flags(FIELD(dwCmpFmt), kDecodable, ZGCOMPG4),
    flags(FIELD(dwFmtFlags), IPL_DECOMP_FMTFLAGS, 0, ZCLSET_F_ZEROOK),
    flags(FIELD(dwDestCmpFmt), kDestFormats, ZGCOMPREE),
};
static_assert(std::size(kDecompProperties) == 13, "every decompressor property of the table");

#undef FIELD

ZERR decomp_table(ZCLSETTable& table) {
  return property_table(ObjectKind::decompressor, kDecompProperties, table);
}

ZERR set_defaults(IPLDecompressor& decomp, ZCLSETTable table) { return ZCLSETTableInitialize(table, &decomp); }

DecodeSetup setup_of(const IPLDecompressor& d) {
  DecodeSetup s;
  s.format = d.dwCmpFmt;
  s.flags = d.dwFmtFlags;
  s.dest = d.dwDestCmpFmt;
  s.width = d.uWidth;
  s.height = d.uHeight;
  s.bits = d.uBitsPerPixel;
  s.planes = d.uColorPlanes;
  s.tile_length = d.uTileLength;
  // Zero means that the caller stated no pitch, and the tightest one for the layout is used.
  if (d.uPitch != 0) {
    s.pitch = d.uPitch;
  } else {
    // A pitch beyond 32 bits is refused by the start all the same.
    const uint64_t plain = codec::plain_pitch(d.uWidth, d.uBitsPerPixel, d.uColorPlanes);
    // Clamped to one past the limit, 128001, so that the excess survives the cast. At 24 bits and
    // 3 planes a width of 477218589 needs 4294967301 bytes, which a bare cast would turn into 5.
    s.pitch = plain > codec::kMaxPitch ? codec::kMaxPitch + 1 : static_cast<DWORD>(plain);
  }
  return s;
}

ZERR start(IPLDecompressor& d) {
  const ZERR status = d.work.start(setup_of(d));
  // Reset even when the start failed, so the property does not keep the position of the image
  // before.
  d.dwCompDataOffset = 0;
  return status;
}

}  // namespace

// This and the two functions below stand outside the unnamed namespace, so other sources of the
// library can link to them.
IPLDecompressor* deref_decomp(HIPLDECOMP handle) { return deref_object<IPLDecompressor>(handle); }

ZERR decomp_get_line(IPLDecompressor& decomp, void* line, DWORD* length, DWORD* flags) {
  // The line and the flags are required, the length is optional. Both pointers are tested before
  // an image is started, so a bad call changes nothing.
  if (line == nullptr || flags == nullptr) return ZERR_BAD_POINTER;
  *flags = 0;
  DWORD scratch = 0;
  if (length == nullptr) length = &scratch;
  // The first line starts the image by itself with the properties of that moment; calling
  // IPLDecompStart first is optional.
  if (!decomp.work.started()) {
    if (ZERR status = start(decomp)) return status;
  }
  // Read from the properties at each call, so a source callback or context set between two lines
  // is used from the next line on.
  const DataSource source{decomp.lpfnDataSrc, decomp.dwUserContext};
  const ZERR status = decomp.work.get_line(static_cast<uint8_t*>(line), length, flags, source);
  // Copied on failure as well, so the property still follows the work object when a line could not
  // be delivered.
  decomp.dwCompDataOffset = decomp.work.data_offset();
  return status;
}

// Unlike decomp_get_line, this neither starts the image nor tests its pointers. The caller sees to
// both; the arguments go on to the work object as they came.
ZERR get_record_in_place(IPLDecompressor& decomp, uint16_t* record, DWORD* length, DWORD* flags) {
  const DataSource source{decomp.lpfnDataSrc, decomp.dwUserContext};
  const ZERR status = decomp.work.get_record_in_place(record, length, flags, source);
  decomp.dwCompDataOffset = decomp.work.data_offset();
  return status;
}

}  // namespace imglib

using namespace imglib;

ZEXPORT ZERR WINAPI IPLDecompOpen(HIPLDECOMP* out) {
  return open_object<IPLDecompressor>(out, decomp_table, set_defaults);
}

ZEXPORT ZERR WINAPI IPLDecompClose(HIPLDECOMP handle) { return close_object<IPLDecompressor>(handle); }

ZEXPORT ZERR WINAPI IPLDecompSet(HIPLDECOMP handle, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  return set_property<IPLDecompressor>(handle, decomp_table, id, index, value, size);
}

ZEXPORT ZERR WINAPI IPLDecompGet(HIPLDECOMP handle, DWORD id, LONG index, LPVOID value, DWORD size) {
  return get_property<IPLDecompressor>(handle, decomp_table, id, index, value, size);
}

ZEXPORT ZERR WINAPI IPLDecompStart(HIPLDECOMP handle) {
  IPLDecompressor* decomp = deref_decomp(handle);
  if (decomp == nullptr) return ZERR_BAD_HANDLE;
  return start(*decomp);
}

ZEXPORT ZERR WINAPI IPLDecompGetLine(HIPLDECOMP handle, LPVOID line, DWORD* length, DWORD* flags) {
  IPLDecompressor* decomp = deref_decomp(handle);
  if (decomp == nullptr) return ZERR_BAD_HANDLE;
  // The pointer checks and the implicit start are in decomp_get_line, so callers inside the
  // library get them too.
  return decomp_get_line(*decomp, line, length, flags);
}

ZEXPORT ZERR WINAPI IPLDecompLine(HIPLDECOMP handle, LPVOID line, DWORD* length) {
  IPLDecompressor* decomp = deref_decomp(handle);
  if (decomp == nullptr) return ZERR_BAD_HANDLE;
  // Tested before the implicit start, so a null line does not begin an image.
  if (line == nullptr) return ZERR_BAD_POINTER;
  DWORD scratch = 0;
  if (length == nullptr) length = &scratch;
  if (!decomp->work.started()) {
    if (ZERR status = start(*decomp)) return status;
  }
  // No data source is passed: the line can come only from coded bytes the work object already
  // holds, and the source callback is not handed over. There is no flags result either, so the
  // status and the length are all the caller learns.
  const ZERR status = decomp->work.line_from_held(static_cast<uint8_t*>(line), length);
  decomp->dwCompDataOffset = decomp->work.data_offset();
  return status;
}
