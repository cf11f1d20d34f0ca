// The display handle's settings: three of its own in a table shared by all
// display handles, and the properties of its settings object under ids of
// group 0x1002.

#include <algorithm>
#include <array>
#include <cstddef>

#include "display_handle.h"
#include "ipl/settings.h"
#include "services/shared_table.h"
#include "zcl/settings.h"
#include "zrq/display.h"

namespace zrq::display {
namespace {

// Reads and writes a display handle's settings by id, from two places. get and set resolve the
// handle and then look the id up in kProperties: a match goes to the handle's settings object
// under the image library's own id, and any other id goes to the shared settings table. That table
// describes three BOOL fields of the block by offset, so the handle's block is passed along with
// each call.
struct OwnSetting {
  DWORD id;
  const char* name;
  // Counted from the start of ZVDisplayHandle. Being no address, it lets one table entry serve the
  // block of any display handle.
  DWORD offset;
};

#define ZRQ_FIELD(member) static_cast<DWORD>(offsetof(ZVDisplayHandle, member))

// Booleans, flags 0x30, default 1.
constexpr std::array<OwnSetting, 3> kOwn{{
    {ZVD_bFastScale, "bFastScale", ZRQ_FIELD(bFastScale)},
    {ZVD_bClearBackground, "bClearBackground", ZRQ_FIELD(bClearBackground)},
    {ZVD_bEnabled, "bEnabled", ZRQ_FIELD(bEnabled)},
}};

#undef ZRQ_FIELD

struct Property {
  DWORD id;
  DWORD property;
};

// The size must equal the number of pairs. A larger one would compile and leave zero-filled pairs
// at the end, which property_of would match for id 0.
constexpr std::array<Property, 29> kProperties{{
    {ZVD_bScaleToGray, IPLS_bScaleToGray},         {ZVD_bHorzEmphasis, IPLS_bHorzEmphasis},
    {ZVD_bVertEmphasis, IPLS_bVertEmphasis},       {ZVD_bFitWidth, IPLS_bFitWidth},
    {ZVD_bFitHeight, IPLS_bFitHeight},             {ZVD_uRotation, IPLS_uRotation},
    {ZVD_nHorzScaleN, IPLS_nHorzScaleN},           {ZVD_nHorzScaleM, IPLS_nHorzScaleM},
    {ZVD_nVertScaleN, IPLS_nVertScaleN},           {ZVD_nVertScaleM, IPLS_nVertScaleM},
    {ZVD_bFillReverse, IPLS_bFillReverse},         {ZVD_dwBltRop, IPLS_dwBltRop},
    {ZVD_nHorzScaleNAct, IPLS_nHorzScaleNAct},     {ZVD_nHorzScaleMAct, IPLS_nHorzScaleMAct},
    {ZVD_nVertScaleNAct, IPLS_nVertScaleNAct},     {ZVD_nVertScaleMAct, IPLS_nVertScaleMAct},
    {ZVD_bFitWindow, IPLS_bFitWindow},             {ZVD_bFillWindow, IPLS_bFillWindow},
    {ZVD_nScaleWidth, IPLS_nScaleWidth},           {ZVD_nScaleHeight, IPLS_nScaleHeight},
    {ZVD_bScaleImage, IPLS_bScaleImage},           {ZVD_bScaleIAEnable, IPLS_bScaleIAEnable},
    {ZVD_nScaleContrast, IPLS_nScaleContrast},     {ZVD_nScaleBrightness, IPLS_nScaleBrightness},
    {ZVD_bScaleEnableBrtCon, IPLS_bScaleEnableBrtCon}, {ZVD_bScaleWinGEnable, IPLS_bScaleWinGEnable},
    {ZVD_nScaleGrayBpp, IPLS_nScaleGrayBpp},       {ZVD_bPalDevice, IPLS_bPalDevice},
    {ZVD_dwCopyOptions, IPLS_dwCopyOptions},
}};

const Property* property_of(DWORD id) {
  auto it = std::find_if(kProperties.begin(), kProperties.end(), [id](const Property& p) { return p.id == id; });
  // The pointer leads into a constant array and stays valid for the whole run. Null tells get and
  // set to use the shared table instead.
  return it == kProperties.end() ? nullptr : &*it;
}

ZERR build(HANDLE* out) {
  ZCLSETTable table = 0;
  if (ZERR status = ZCLSETTableCreate(&table)) return status;
  for (const OwnSetting& s : kOwn) {
    ZERR status = ZCLSETAdd(table, s.id, ZCLSET_F_NORANGE | ZCLSET_F_FIXEDCAP, 0, 0, 0, 0, 0, 1, 1, s.name,
                            ZCLSET_BOOL, sizeof(BOOL), s.offset, 0, 0, sizeof(BOOL), 0, 0);
    // A partly filled table is destroyed here and not handed out; *out is written only once all
    // three entries are in.
    if (status != ZERR_OK) {
      ZCLSETTableDestroy(table);
      return status;
    }
  }
  *out = table;
  return ZERR_OK;
}

SharedTable& table() {
  // Made on the first call and kept for the process, so acquire_table, release_table, get and set
  // all work on the same object.
  static SharedTable shared;
  return shared;
}

}  // namespace

ZERR acquire_table(HANDLE* out) { return table().acquire(build, out); }
ZERR release_table(void* handle) { return table().release(handle); }
HANDLE shared_table() { return table().current(); }

ZERR get(HANDLE handle, DWORD id, LONG index, DWORD size, void* out) {
  ZVDisplayHandle* display = resolve(handle);
  if (display == nullptr) return ZERR_BAD_HANDLE;
  // Mind the argument order: the image library takes the buffer before the size, while ZCLSETGet
  // below takes the size before the buffer.
  if (const Property* p = property_of(id)) return IPLSettingsGet(display->settings, p->property, index, out, size);
  // An id of neither kind is not filtered out here; the caller gets whatever status the table call
  // returns for it.
  return ZCLSETGet(table().current(), display, id, index, size, 0, 0, out, nullptr);
}

ZERR set(HANDLE handle, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  ZVDisplayHandle* display = resolve(handle);
  if (display == nullptr) return ZERR_BAD_HANDLE;
  // The same lookup as in get, so an id is written to the place it is read from.
  if (const Property* p = property_of(id)) return IPLSettingsSet(display->settings, p->property, index, value, size);
  return ZCLSETSet(table().current(), display, id, index, size, 0, 0, value, nullptr);
}

}  // namespace zrq::display
