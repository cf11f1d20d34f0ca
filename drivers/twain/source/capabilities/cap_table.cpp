// The capability table, in CAP_SUPPORTEDCAPS order.

#include "capabilities/cap_table.h"

#include <iterator>

#include "capabilities/cap_rules.h"

namespace zivrads {

namespace {

using namespace rules;

// run() refuses a null rule with TWCC_CAPUNSUPPORTED, the same answer as for a code with no row.
constexpr CapRule kNone = nullptr;

// Rules are placed by CapOperation: get, get current, get default, set, reset. For ICAP_UNITS a
// set has index kOpSet, 3, and so runs UnitsSet. Position is the sole link between a rule and its
// operation, and a list cut short still compiles, with its missing tail null, so write kNone out.
// An operation can be refused while its neighbours answer: ICAP_AUTOBRIGHT has no rule for get but
// has one for get current. SupportedCaps walks the rows from top to bottom, so moving a row
// changes what applications receive.
constexpr CapRow kTable[] = {
    {CAP_DEVICEONLINE, TWTY_BOOL, {DeviceOnline, DeviceOnline, DeviceOnline, kNone, kNone}},
    {CAP_SUPPORTEDCAPS, TWTY_UINT16, {SupportedCaps, SupportedCaps, SupportedCaps, kNone, BadOperation}},
    {CAP_UICONTROLLABLE,
     TWTY_BOOL,
     {Constant<TWTY_BOOL, TRUE>, Constant<TWTY_BOOL, TRUE>, Constant<TWTY_BOOL, TRUE>, kNone,
      Constant<TWTY_BOOL, TRUE>}},
    {ICAP_XFERMECH, TWTY_UINT16, {XferMechList, XferMechCurrent, XferMechCurrent, XferMechSet, XferMechReset}},
    {CAP_XFERCOUNT, TWTY_INT16, {XferCountCurrent, XferCountCurrent, XferCountDefault, XferCountSet, XferCountReset}},
    {ICAP_UNITS, TWTY_UINT16, {UnitsList, UnitsCurrent, UnitsCurrent, UnitsSet, UnitsCurrent}},
    {ICAP_PHYSICALWIDTH, TWTY_FIX32, {PhysicalWidth, PhysicalWidth, PhysicalWidth, kNone, PhysicalWidth}},
    {ICAP_PHYSICALHEIGHT, TWTY_FIX32, {PhysicalHeight, PhysicalHeight, PhysicalHeight, kNone, PhysicalHeight}},
    {ICAP_PIXELTYPE,
     TWTY_UINT16,
     {Constant<TWTY_UINT16, TWPT_BW>, Constant<TWTY_UINT16, TWPT_BW>, Constant<TWTY_UINT16, TWPT_BW>, PixelTypeSet,
      Constant<TWTY_UINT16, TWPT_BW>}},
    {ICAP_BITDEPTH,
     TWTY_UINT16,
     {Constant<TWTY_UINT16, 1>, Constant<TWTY_UINT16, 1>, Constant<TWTY_UINT16, 1>, BitDepthSet,
      Constant<TWTY_UINT16, 1>}},
    {ICAP_PIXELFLAVOR, TWTY_UINT16, {FlavorList, FlavorCurrent, FlavorDefault, FlavorSet, FlavorDefault}},
    {ICAP_PLANARCHUNKY,
     TWTY_UINT16,
     {Constant<TWTY_UINT16, TWPC_PLANAR>, Constant<TWTY_UINT16, TWPC_PLANAR>, Constant<TWTY_UINT16, TWPC_PLANAR>, kNone,
      Constant<TWTY_UINT16, TWPC_PLANAR>}},
    {ICAP_XRESOLUTION,
     TWTY_FIX32,
     {ResolutionList, ResolutionCurrent, ResolutionDefault, ResolutionSet, ResolutionDefault}},
    {ICAP_YRESOLUTION,
     TWTY_FIX32,
     {ResolutionList, ResolutionCurrent, ResolutionDefault, ResolutionSet, ResolutionDefault}},
    {ICAP_BITORDER,
     TWTY_UINT16,
     {Constant<TWTY_UINT16, TWBO_MSBFIRST>, Constant<TWTY_UINT16, TWBO_MSBFIRST>,
      Constant<TWTY_UINT16, TWBO_MSBFIRST>, kNone, Constant<TWTY_UINT16, TWBO_MSBFIRST>}},
    {ICAP_COMPRESSION,
     TWTY_UINT16,
     {Constant<TWTY_UINT16, TWCP_NONE>, Constant<TWTY_UINT16, TWCP_NONE>, Constant<TWTY_UINT16, TWCP_NONE>,
      CompressionSet, Constant<TWTY_UINT16, TWCP_NONE>}},
    {CAP_FEEDERENABLED, TWTY_BOOL, {FeederEnabled, FeederEnabled, FeederEnabled, kNone, FeederEnabled}},
    {ICAP_SUPPORTEDSIZES, TWTY_UINT16, {SizesList, SizesCurrent, SizesDefault, SizesSet, SizesDefault}},
    {ICAP_AUTOBRIGHT, TWTY_BOOL, {kNone, AutoBright, AutoBright, kNone, kNone}},
    {ICAP_BRIGHTNESS,
     TWTY_FIX32,
     {BrightnessList, BrightnessCurrent, BrightnessDefault, BrightnessSet, BrightnessDefault}},
    {ICAP_CONTRAST, TWTY_FIX32, {ContrastList, ContrastCurrent, ContrastDefault, ContrastSet, ContrastDefault}},
};
// Stops the build when a row is added or lost without this count being changed too. It does not
// notice a changed order or a code entered twice.
static_assert(std::size(kTable) == 21);

}  // namespace

// The span views static storage, so it stays valid for the whole run and callers need not copy it.
std::span<const CapRow> CapabilityTable() { return kTable; }

// A linear search in which the first match wins; a second row with the same code would be listed
// but never reached. The pointer leads into the static table, so callers may keep it and must not
// free it. An unknown code gives null, which run() tests before it looks at the rules.
const CapRow* FindCapability(TW_UINT16 code) {
  for (const CapRow& row : kTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace zivrads
