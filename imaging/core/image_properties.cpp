// The image's properties: its table, and the ids the image answers itself
// (line addresses, line table, palette) or checks before the table (width,
// height and pixel layout while lines exist, resolutions, rotation, format).

#include <cstddef>
#include <cstring>

#include "image_object.h"
#include "image_table.h"
#include "rotate/rotate.h"
#include "status.h"

namespace imglib {
namespace {

// Gives entry() its first three arguments: id, name and byte offset. The member, its IPLI_
// constant and the reported name therefore have to be spelled alike.
#define FIELD(name) IPLI_##name, #name, static_cast<DWORD>(offsetof(IPLImage, name))

constexpr DWORD kNoRange = ZCLSET_F_NORANGE;
constexpr DWORD kLineFormats = ZGCOMPRAW | ZGCOMPREE | ZGCOMPPACKDIB;
constexpr DWORD kDefaultDpi = 200;

constexpr PropertyEntry entry(DWORD id, const char* name, DWORD offset, DWORD type, DWORD flags, LONG low, LONG high,
                             DWORD allowed, DWORD value) {
  return {id, name, type, flags, low, high, allowed, value, offset, 0, 0, 0};
}

// The last column is the starting value: a new image is bitonal REE at 200 dpi. The ranges are
// wider than what the image supports, for instance 1 to 24 bits, and the setters below narrow
// them.
constexpr PropertyEntry kImageProperties[] = {
    entry(FIELD(nWidth), ZCLSET_UINT, kNoRange, 0, 0, 0, 0),
    entry(FIELD(nHeight), ZCLSET_UINT, kNoRange, 0, 0, 0, 0),
    entry(FIELD(nPitch), ZCLSET_UINT, kNoRange | ZCLSET_F_READONLY, 0, 0, 0, 0),
    entry(FIELD(nHDpi), ZCLSET_UINT, kNoRange, 0, 0, 0, kDefaultDpi),
    entry(FIELD(nVDpi), ZCLSET_UINT, kNoRange, 0, 0, 0, kDefaultDpi),
    entry(FIELD(uNumColors), ZCLSET_UINT, 0, 0, 256, 0, 256),
    entry(FIELD(uRotation), ZCLSET_UINT, kNoRange, 0, 0, 0, 1),
    entry(FIELD(uBitsPerSample), ZCLSET_UINT, 0, 1, 24, 0, 1),
    entry(FIELD(uSamplesPerPixel), ZCLSET_UINT, 0, 1, 3, 0, 1),
    // The allowed formats are reported, not tested: a set is checked when
    // lines are made or converted.
    entry(FIELD(dwCmpFmt), ZCLSET_FLAGS, ZCLSET_F_FIXEDCAP | ZCLSET_F_NOCAPTEST, 0, 0, kLineFormats, ZGCOMPREE),
};
static_assert(std::size(kImageProperties) == 10, "every image property of the table");

#undef FIELD

// The caller's number, once the table has found it acceptable for `id`.
ZERR caller_number(ZCLSETTable table, IPLImage& image, DWORD id, DWORD_PTR value, DWORD size, DWORD& number) {
  // ZCLSET_IDX_VALIDATE makes the table judge the value without storing it, so the setters can add
  // their own tests before anything changes.
  if (ZERR status = ZCLSETSet(table, &image, id, ZCLSET_IDX_VALIDATE, size, 0, 0, value, nullptr)) return status;
  number = static_cast<DWORD>(value);
  // Keeps the bytes the caller's size covers: value 0x12345 with size 2 becomes 0x2345. Full-size
  // values skip this, as a shift by 32 bits would be undefined.
  if (size < sizeof(DWORD)) number &= (DWORD{1} << (8 * size)) - 1;
  return ZERR_OK;
}

// Ids not listed fall through to dwCmpFmt, so pass only the ids named here or IPLI_dwCmpFmt.
DWORD& field(IPLImage& image, DWORD id) {
  switch (id) {
    case IPLI_nWidth:
      return image.nWidth;
    case IPLI_nHeight:
      return image.nHeight;
    case IPLI_uBitsPerSample:
      return image.uBitsPerSample;
    case IPLI_uSamplesPerPixel:
      return image.uSamplesPerPixel;
    case IPLI_uRotation:
      return image.uRotation;
    default:
      return image.dwCmpFmt;
  }
}

// Width, height and pixel layout size the lines: they stay while lines exist.
ZERR set_geometry(ZCLSETTable table, IPLImage& image, DWORD id, DWORD_PTR value, DWORD size) {
  DWORD number = 0;
  if (ZERR status = caller_number(table, image, id, value, size, number)) return status;
  // The table's range lets values such as 4 or 24 bits through; the line code handles 1 and 8.
  if (id == IPLI_uBitsPerSample && number != 1 && number != 8) return kBadBits;
  if (id == IPLI_uSamplesPerPixel && number != 1 && number != 3) return kBadSamples;
  // Setting the value the image already has is accepted, so a caller may repeat its setup after
  // the lines are made.
  if (image.lines.exists() && number != field(image, id)) return ZERR_EXISTS;
  const ZERR status = ZCLSETSet(table, &image, id, 0, size, 0, 0, value, nullptr);
  // The pitch is read-only to callers and is kept in step here. Height has no part in it.
  if (id != IPLI_nHeight) {
    image.nPitch = image_pitch(image.nWidth, image.uBitsPerSample, image.uSamplesPerPixel, image.nPitch);
  }
  return status;
}

// A resolution of 0 means the default.
ZERR set_resolution(ZCLSETTable table, IPLImage& image, DWORD id, DWORD_PTR value, DWORD size) {
  DWORD number = 0;
  if (ZERR status = caller_number(table, image, id, value, size, number)) return status;
  // The default is passed as a full DWORD because the caller's size described its own value: a 0
  // of size 2 still stores 200 in the whole field.
  if (number == 0) return ZCLSETSet(table, &image, id, 0, sizeof(DWORD), 0, 0, kDefaultDpi, nullptr);
  return ZCLSETSet(table, &image, id, 0, size, 0, 0, value, nullptr);
}

// The codes are single bits, 1 << n for n quarter turns.
bool is_rotation(DWORD code) { return code == 1 || code == 2 || code == 4 || code == 8; }

// 0 to 3 quarter turns of a rotation code.
DWORD rotation_index(DWORD code) { return code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : 3; }

ZERR set_rotation(ZCLSETTable table, IPLImage& image, DWORD_PTR value, DWORD size) {
  DWORD number = 0;
  if (ZERR status = caller_number(table, image, IPLI_uRotation, value, size, number)) return status;
  if (!is_rotation(number)) return kBadRotation;
  if (number == image.uRotation) return ZERR_OK;
  // The image turns by the difference of the two codes, in quarter turns;
  // the property takes the new code only when the turn succeeded.
  const DWORD quarters = (rotation_index(number) + 4 - rotation_index(image.uRotation)) % 4;
  // From code 8 to code 2 is (1 + 4 - 3) % 4 = 2 quarter turns, handed over as code 1 << 2 = 4.
  if (ZERR status = rotate::rotate_image(image, image, DWORD{1} << quarters)) return status;
  image.uRotation = number;
  return ZERR_OK;
}

ZERR set_format(ZCLSETTable table, IPLImage& image, DWORD_PTR value, DWORD size) {
  DWORD number = 0;
  if (ZERR status = caller_number(table, image, IPLI_dwCmpFmt, value, size, number)) return status;
  // convert_image() changes the lines and dwCmpFmt together, or neither when it fails. Without
  // lines only the property is stored, and an unsuitable format is first refused when the lines
  // are made.
  if (number != image.dwCmpFmt && image.lines.exists()) return convert_image(image, number);
  return ZCLSETSet(table, &image, IPLI_dwCmpFmt, 0, size, 0, 0, value, nullptr);
}

ZERR set_palette(IPLImage& image, DWORD_PTR value, DWORD size) {
  const auto* palette = reinterpret_cast<const BYTE*>(value);
  // Goes by the current uNumColors, so set that first: 16 colors need 64 bytes and leave the later
  // entries alone. At most 256 colors fit the array, which is the limit in the property table.
  const size_t bytes = size_t{image.uNumColors} * 4;
  if (palette == nullptr) return ZERR_BAD_POINTER;
  if (size < bytes) return ZERR_BUFFER_SMALL;
  // A PACKDIB bitmap made earlier keeps the palette copied into it by ImageLines::make(); this
  // changes the image's own palette.
  std::memcpy(image.palette.data(), palette, bytes);
  return ZERR_OK;
}

ZERR get_palette(const IPLImage& image, LPVOID out, DWORD size) {
  const size_t bytes = size_t{image.uNumColors} * 4;
  if (out == nullptr) return ZERR_BAD_POINTER;
  // The whole palette or nothing: a short buffer is refused, not partly filled.
  if (size < bytes) return ZERR_BUFFER_SMALL;
  std::memcpy(out, image.palette.data(), bytes);
  return ZERR_OK;
}

ZERR get_address(const void* address, LPVOID out, DWORD size) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  // `size` must cover a pointer, which is 8 bytes in a 64-bit process, so a DWORD-sized buffer is
  // refused there.
  if (size < sizeof(address)) return ZERR_PARAM_SIZE;
  std::memcpy(out, &address, sizeof(address));
  return ZERR_OK;
}

ZERR get_line(const IPLImage& image, LONG index, LPVOID out, DWORD size) {
  if (!image.lines.exists()) return ZERR_NOT_FOUND;
  // The sign is tested before the cast, which would turn -1 into a huge line number. The ten end
  // entries of the table cannot be reached this way.
  if (index < 0 || static_cast<DWORD>(index) >= image.nHeight) return ZERR_BAD_VALUE;
  const void* line = image.lines.line(static_cast<size_t>(index));
  // A RAW or REE line not stored yet has no address, unlike a bitmap row.
  if (line == nullptr) return kBadPosition;
  // The address points into the image's own storage, so it must not be used after the image is
  // converted or closed.
  return get_address(line, out, size);
}

}  // namespace

// The table serves images as a kind and holds offsets, not addresses, which is why each table call
// is also given the image.
ZERR image_table(ZCLSETTable& table) { return property_table(ObjectKind::image, kImageProperties, table); }

}  // namespace imglib

using namespace imglib;

ZEXPORT ZERR WINAPI IPLImageSet(HIPLIMAGE handle, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  // The palette and the line ids have no entry in kImageProperties, so they are answered before
  // the table is fetched.
  if (id == IPLI_Palette) return set_palette(*image, value, size);
  if (id == IPLI_LineAddress || id == IPLI_LineTable) return -11;  // "Attempted to set read-only attribute"
  ZCLSETTable table = 0;
  if (ZERR s = image_table(table)) return s;
  // Index 0 stores a value and goes through the image's own checks. Other indexes, such as
  // ZCLSET_IDX_VALIDATE, go to the table directly, so a value accepted there can still be refused
  // when it is set.
  if (index == 0) {
    switch (id) {
      case IPLI_nWidth:
      case IPLI_nHeight:
      case IPLI_uBitsPerSample:
      case IPLI_uSamplesPerPixel:
        return set_geometry(table, *image, id, value, size);
      case IPLI_nHDpi:
      case IPLI_nVDpi:
        return set_resolution(table, *image, id, value, size);
      case IPLI_uRotation:
        return set_rotation(table, *image, value, size);
      case IPLI_dwCmpFmt:
        return set_format(table, *image, value, size);
      default:
        break;
    }
  }
  return ZCLSETSet(table, image, id, index, size, 0, 0, value, nullptr);
}

ZEXPORT ZERR WINAPI IPLImageGet(HIPLIMAGE handle, DWORD id, LONG index, LPVOID value, DWORD size) {
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  switch (id) {
    case IPLI_LineAddress:
      return get_line(*image, index, value, size);
    case IPLI_LineTable:
      if (!image->lines.exists()) return ZERR_NOT_FOUND;
      // Hands out the table itself, not a copy: nHeight line addresses followed by ten of the end
      // line. It lasts as long as the lines do.
      return get_address(image->lines.table(), value, size);
    case IPLI_Palette:
      return get_palette(*image, value, size);
    default: {
      ZCLSETTable table = 0;
      if (ZERR s = image_table(table)) return s;
      return ZCLSETGet(table, image, id, index, size, 0, 0, value, nullptr);
    }
  }
}
