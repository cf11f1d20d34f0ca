// The exchange routine: one ordered list of entries run for a container
// load or save and for the INI actions, each group behind its capability
// gate, each property entry under its own guard.

#include "imgp_ctrl.h"

namespace {

using C = CZImgpCtrl;

// Moves the control's settings between its properties and a container's storage or an INI section,
// using one list for both directions. DoPropExchange settles the version and lets the base class
// go first, then ExchangeEntries walks the groups, asking GatePasses before each optional one.
// Entries either exchanges a control field in place or goes through a property's getter and
// setter. The order counts: a group's unit comes before the lengths that use its index, and the
// version checks near the end decide how far a container run goes.
constexpr const char* kSource = "ZImgpCtl";
constexpr int kExchangeLine = 1630;
// The major number is in the high word and the minor in the low word, so this splits into 3 and 0
// in ExchangeEntries. A container save uses this value, and raising it changes which of the later
// groups are written.
constexpr DWORD kVersion = 0x00030000;  // 3.0
constexpr DWORD kTriggerCap = 0x10010048;

// The entries of one run.
class Entries {
 public:
  // Keeps references only, so an Entries object must not outlive the exchange or the control.
  // ExchangeEntries makes one on its stack for each run.
  Entries(CZivraPropExchange& px, C& c) : px_(px), c_(c) {}

  // A member exchanged directly: its failures end the run.
  void member(LPCSTR key, SHORT& value, SHORT def) { px_.PX_Short(key, value, def); }
  // The value is the control's own field, so a load changes it in place and no setter runs.
  void member(LPCSTR key, std::string& value, const char* def) { px_.PX_String(key, value, def); }

  // A value through its property: loading, read then put; saving, got
  // then written. Any failure leaves the entry out.
  void boolean(LPCSTR key, BOOL def, BOOL (C::*get)(), void (C::*set)(BOOL)) {
    // On a load the stored value or the default lands in v and is then put through the setter, so
    // an absent entry still resets the property to its default. If the read throws, the setter is
    // not reached.
    guarded([&] {
      BOOL v = FALSE;
      if (px_.IsLoading()) {
        px_.PX_Bool(key, v, def);
        (c_.*set)(v);
      } else {
        // The getter runs before anything is written, so a getter that throws leaves no half-made
        // entry behind.
        v = (c_.*get)();
        px_.PX_Bool(key, v, def);
      }
    });
  }
  // The accessors' signature picks between this overload and the LONG one, and with it PX_Short or
  // PX_Long. Changing a property's accessor type therefore also changes how its value is
  // exchanged.
  void number(LPCSTR key, SHORT def, SHORT (C::*get)(), void (C::*set)(SHORT)) {
    guarded([&] {
      SHORT v = 0;
      if (px_.IsLoading()) {
        px_.PX_Short(key, v, def);
        (c_.*set)(v);
      } else {
        v = (c_.*get)();
        px_.PX_Short(key, v, def);
      }
    });
  }
  void number(LPCSTR key, LONG def, LONG (C::*get)(), void (C::*set)(LONG)) {
    guarded([&] {
      LONG v = 0;
      if (px_.IsLoading()) {
        px_.PX_Long(key, v, def);
        (c_.*set)(v);
      } else {
        v = (c_.*get)();
        px_.PX_Long(key, v, def);
      }
    });
  }
  void real(LPCSTR key, float def, float (C::*get)(), void (C::*set)(float)) {
    guarded([&] {
      float v = 0;
      if (px_.IsLoading()) {
        px_.PX_Float(key, v, def);
        (c_.*set)(v);
      } else {
        v = (c_.*get)();
        px_.PX_Float(key, v, def);
      }
    });
  }
  // The setter gets a pointer into the local string v, which is valid only until the lambda
  // returns.
  void text(LPCSTR key, const char* def, std::string (C::*get)(), void (C::*set)(LPCSTR)) {
    guarded([&] {
      std::string v;
      if (px_.IsLoading()) {
        px_.PX_String(key, v, def);
        (c_.*set)(v.c_str());
      } else {
        v = (c_.*get)();
        px_.PX_String(key, v, def);
      }
    });
  }

 private:
  // Swallows every C++ exception from the getter, the setter or the exchange call and reports
  // nothing, so the next entry still runs. Without it, one property that the current source
  // refuses would cut off all the entries after it.
  template <class F>
  static void guarded(F&& body) {
    try {
      body();
    } catch (...) {
    }
  }
  CZivraPropExchange& px_;
  C& c_;
};

// The quoted keys are the names under which values are stored, so renaming one orphans settings
// saved earlier, and changing a default changes what data without that entry loads as. The
// accessors that show their numbers all take 0x100A0001 second, the same number that gates this
// group.
void barcode_group(Entries& e) {
  e.boolean("Barcode", FALSE, &C::GetBool<0x100A0001, 0x100A0001>, &C::SetBool<0x100A0001, 0x100A0001>);
  e.boolean("BarChecksum", FALSE, &C::GetBarChecksum, &C::SetBarChecksum);
  e.number("BarDensity", SHORT{0}, &C::GetBarDensity, &C::SetBarDensity);
  e.real("BarHeight", 0.0f, &C::GetBarHeight, &C::SetBarHeight);
  e.number("BarHorzMax", SHORT{64}, &C::GetShort<0x100A000A, 0x100A0001>, &C::SetShort<0x100A000A, 0x100A0001>);
  e.boolean("BarLearn", FALSE, &C::GetBool<0x100A0002, 0x100A0001>, &C::SetBool<0x100A0002, 0x100A0001>);
  e.number("BarLength", SHORT{0}, &C::GetShort<0x100A000E, 0x100A0001>, &C::SetShort<0x100A000E, 0x100A0001>);
  e.number("BarMax", SHORT{64}, &C::GetShort<0x100A0009, 0x100A0001>, &C::SetShort<0x100A0009, 0x100A0001>);
  e.number("BarOrientation", SHORT{0}, &C::GetBarOrientation, &C::SetBarOrientation);
  e.number("BarQuality", SHORT{0}, &C::GetBarQuality, &C::SetBarQuality);
  e.boolean("BarRatio", FALSE, &C::GetBool<0x100A0007, 0x100A0001>, &C::SetBool<0x100A0007, 0x100A0001>);
  // The first number lies outside the 0x100A range of its neighbours, but the entry still belongs
  // to this group and takes the same second number.
  e.number("BarReturnsPatch", SHORT{0}, &C::GetShort<0x100100C4, 0x100A0001>, &C::SetShort<0x100100C4, 0x100A0001>);
  e.number("BarSkew", SHORT{0}, &C::GetBarSkew, &C::SetBarSkew);
  e.number("BarType", SHORT{0}, &C::GetShort<0x100A0003, 0x100A0001>, &C::SetShort<0x100A0003, 0x100A0001>);
  e.real("BarWidth", 0.0f, &C::GetBarWidth, &C::SetBarWidth);
}

// Runs behind the gate for 0x10080002, the number SkewCorrect reads, although the accessors take
// 0x10080001 second. In an INI run, a source reporting 0 for the former therefore skips SkewDetect
// and both angles as well.
void deskew_group(Entries& e) {
  e.boolean("SkewCorrect", FALSE, &C::GetBool<0x10080002, 0x10080001>, &C::SetBool<0x10080002, 0x10080001>);
  e.boolean("SkewDetect", FALSE, &C::GetBool<0x10080001, 0x10080001>, &C::SetBool<0x10080001, 0x10080001>);
  e.real("SkewMaxAngle", 12.0f, &C::GetSkewMaxAngle, &C::SetSkewMaxAngle);
  e.real("SkewMinAngle", 0.1f, &C::GetSkewMinAngle, &C::SetSkewMinAngle);
}

void deshade_group(Entries& e) {
  using zimgp::kDeshade;
  e.boolean("DeshadeDetect", FALSE, &C::GetBool<0x10060001, 0x10060001>, &C::SetBool<0x10060001, 0x10060001>);
  e.boolean("DeshadeCorrect", FALSE, &C::GetBool<0x10060002, 0x10060001>, &C::SetBool<0x10060002, 0x10060001>);
  // The default of 65535 equals the ZIDESHADEMAXWIDTH constant, so data without this entry loads
  // the largest width.
  e.real("DeshadeMinWidth", 65535.0f, &C::GetLength<0x10060012, 0x10060001, kDeshade>,
         &C::SetLength<0x10060012, 0x10060001, kDeshade>);
  e.real("DeshadeMinHeight", 65535.0f, &C::GetLength<0x10060013, 0x10060001, kDeshade>,
         &C::SetLength<0x10060013, 0x10060001, kDeshade>);
  e.real("DeshadeHorzSpeckleMax", 12.0f, &C::GetLength<0x10060018, 0x10060001, kDeshade>,
         &C::SetLength<0x10060018, 0x10060001, kDeshade>);
  e.real("DeshadeVertSpeckleMax", 12.0f, &C::GetLength<0x10060019, 0x10060001, kDeshade>,
         &C::SetLength<0x10060019, 0x10060001, kDeshade>);
  // Read through the signed getter because an adjustment can be below zero: ZIDESHADESPECKLEMINADJ
  // is -3. The setter is the ordinary short one.
  e.number("DeshadeHorzSpeckleAdj", SHORT{0}, &C::GetSignedShort<0x10060007, 0x10060001>,
           &C::SetShort<0x10060007, 0x10060001>);
  e.number("DeshadeVertSpeckleAdj", SHORT{0}, &C::GetSignedShort<0x10060008, 0x10060001>,
           &C::SetShort<0x10060008, 0x10060001>);
}

void horz_line_group(Entries& e) {
  using zimgp::kHorzLine;
  e.boolean("HorzLineRemoval", FALSE, &C::GetBool<0x10070002, 0x10070002>, &C::SetBool<0x10070002, 0x10070002>);
  e.boolean("HorzLineReconstruct", FALSE, &C::GetBool<0x10070003, 0x10070002>, &C::SetBool<0x10070003, 0x10070002>);
  e.real("HorzLineMinLength", 0.0f, &C::GetLength<0x1007001E, 0x10070002, kHorzLine>,
         &C::SetLength<0x1007001E, 0x10070002, kHorzLine>);
  e.real("HorzLineMaxHeight", 0.0f, &C::GetLength<0x1007001F, 0x10070002, kHorzLine>,
         &C::SetLength<0x1007001F, 0x10070002, kHorzLine>);
  e.real("HorzLineMaxGap", 0.0f, &C::GetLength<0x10070020, 0x10070002, kHorzLine>,
         &C::SetLength<0x10070020, 0x10070002, kHorzLine>);
  // A plain number rather than a length, so its accessors take no unit index and HorzLineUnit has
  // no part in it.
  e.number("HorzLineEdgeCleanFactor", SHORT{0}, &C::GetShort<0x10070007, 0x10070002>,
           &C::SetShort<0x10070007, 0x10070002>);
  e.real("HorzLineReconstructionHeight", 0.0f, &C::GetLength<0x10070021, 0x10070002, kHorzLine>,
         &C::SetLength<0x10070021, 0x10070002, kHorzLine>);
  e.real("HorzLineReconstructionWidth", 0.0f, &C::GetLength<0x10070022, 0x10070002, kHorzLine>,
         &C::SetLength<0x10070022, 0x10070002, kHorzLine>);
}

// Mirrors the horizontal group with its own numbers and unit index, but the dimensions trade
// places: MinLength and MaxHeight there become MinHeight and MaxWidth here. Keep that in mind when
// carrying a change from one group to the other.
void vert_line_group(Entries& e) {
  using zimgp::kVertLine;
  e.boolean("VertLineRemoval", FALSE, &C::GetBool<0x10070010, 0x10070010>, &C::SetBool<0x10070010, 0x10070010>);
  e.boolean("VertLineReconstruct", FALSE, &C::GetBool<0x10070011, 0x10070010>, &C::SetBool<0x10070011, 0x10070010>);
  e.real("VertLineMinHeight", 0.0f, &C::GetLength<0x10070027, 0x10070010, kVertLine>,
         &C::SetLength<0x10070027, 0x10070010, kVertLine>);
  e.real("VertLineMaxWidth", 0.0f, &C::GetLength<0x10070028, 0x10070010, kVertLine>,
         &C::SetLength<0x10070028, 0x10070010, kVertLine>);
  e.real("VertLineMaxGap", 0.0f, &C::GetLength<0x10070029, 0x10070010, kVertLine>,
         &C::SetLength<0x10070029, 0x10070010, kVertLine>);
  e.number("VertLineEdgeCleanFactor", SHORT{0}, &C::GetShort<0x10070015, 0x10070010>,
           &C::SetShort<0x10070015, 0x10070010>);
  e.real("VertLineReconstructionHeight", 0.0f, &C::GetLength<0x1007002A, 0x10070010, kVertLine>,
         &C::SetLength<0x1007002A, 0x10070010, kVertLine>);
  e.real("VertLineReconstructionWidth", 0.0f, &C::GetLength<0x1007002B, 0x10070010, kVertLine>,
         &C::SetLength<0x1007002B, 0x10070010, kVertLine>);
}

void annotate_group(Entries& e) {
  e.boolean("AutoEAAnnotate", FALSE, &C::GetBool<zimgp::kAutoEAAnnotate, zimgp::kAutoEAAnnotate>,
            &C::SetBool<zimgp::kAutoEAAnnotate, zimgp::kAutoEAAnnotate>);
  // The default is the literal text "(default)", which a load hands to the setter when no prefix
  // is stored.
  e.text("AutoEATextPrefix", "(default)", &C::GetAutoEATextPrefix, &C::SetAutoEATextPrefix);
  e.number("AutoEATextOffsetTop", LONG{500}, &C::GetAutoEALong<0x100E0963>, &C::SetAutoEALong<0x100E0963>);
  e.number("AutoEATextOffsetLeft", LONG{500}, &C::GetAutoEALong<0x100E0964>, &C::SetAutoEALong<0x100E0964>);
  e.number("AutoEAFontType", LONG{1}, &C::GetAutoEALong<0x100E0965>, &C::SetAutoEALong<0x100E0965>);
  e.number("AutoEAFontOrientation", LONG{1}, &C::GetAutoEALong<0x100E0966>, &C::SetAutoEALong<0x100E0966>);
  e.number("CounterStartNumber", LONG{0}, &C::GetAutoEALong<0x100E096C>, &C::SetAutoEALong<0x100E096C>);
  // The only counter entry with a setter of its own; the others put their value through
  // SetAutoEALong.
  e.number("CounterStartNumDigit", LONG{1}, &C::GetAutoEALong<0x100E096D>, &C::SetCounterStartNumDigit);
  // Exchanged as a BOOL, though it uses the same LONG accessors as the numeric counters.
  e.boolean("CounterSkipFirstPatch", FALSE, &C::GetAutoEALong<0x100E0974>, &C::SetAutoEALong<0x100E0974>);
  e.number("CounterIncMode", LONG{2}, &C::GetAutoEALong<0x100E096A>, &C::SetAutoEALong<0x100E096A>);
  e.number("CounterIncValue", LONG{1}, &C::GetAutoEALong<0x100E096E>, &C::SetAutoEALong<0x100E096E>);
  e.number("CounterIncOnPage", LONG{1}, &C::GetAutoEALong<0x100E096F>, &C::SetAutoEALong<0x100E096F>);
  e.number("CounterIncOnPatch", LONG{2}, &C::GetAutoEALong<0x100E0970>, &C::SetAutoEALong<0x100E0970>);
  e.number("CounterResetMode", LONG{2}, &C::GetAutoEALong<0x100E096B>, &C::SetAutoEALong<0x100E096B>);
  e.number("CounterResetValue", LONG{0}, &C::GetAutoEALong<0x100E0971>, &C::SetAutoEALong<0x100E0971>);
  e.number("CounterResetOnPage", LONG{100}, &C::GetAutoEALong<0x100E0972>, &C::SetAutoEALong<0x100E0972>);
  e.number("CounterResetOnPatch", LONG{1}, &C::GetAutoEALong<0x100E0973>, &C::SetAutoEALong<0x100E0973>);
}

// Sets the loaded flag however the run ends.
struct MarkLoaded {
  BOOL& flag;
  // Being a destructor, this runs on a normal end, on the early return for older versions and when
  // an exception leaves ExchangeEntries.
  ~MarkLoaded() { flag = TRUE; }
};

}  // namespace

BOOL CZImgpCtrl::GatePasses(CZivraPropExchange& px, DWORD gate) {
  // A container run passes every gate without asking the source, so the groups it covers do not
  // depend on which device is connected.
  if (px.GetMode() == CZivraPropExchange::kContainer) return TRUE;
  // With no engine there is nothing to query, so an INI run is left with just the four ungated
  // entries at the top of ExchangeEntries.
  if (Engine == 0) return FALSE;
  ZERR status = 0;
  const LONG cap = QueryCap(gate, &status);
  // A failed query counts as unsupported: the group is skipped and the run goes on, unlike the
  // trigger query in ExchangeEntries, which throws.
  return status == 0 && cap != 0 ? TRUE : FALSE;
}

void CZImgpCtrl::ExchangeEntries(CZivraPropExchange& px, DWORD version) {
  // Must come before the first exchange, since a direct member can throw and Loaded has to be set
  // even then.
  MarkLoaded mark{Loaded};
  Entries e(px, *this);
  e.member("ActiveDialog", ActiveDialog, 0);
  e.member("DialogTitle", m_strDialogTitle, "");
  e.member("IniFileName", IniFileName, "zimgp.ini");
  e.member("IniSectionName", IniSectionName, "Current");
  // The font settings are fields rather than guarded properties, so a failure in one of them ends
  // the run.
  if (GatePasses(px, zimgp::kAnnotEnable)) {
    e.member("FontName", FontName, 0);
    e.member("FontSize", FontSize, 0);
    e.member("FontDpi", FontDpi, 0);
    e.member("FontOrientation", FontOrientation, 0);
    e.member("FontBackground", FontBackground, 0);
  }
  if (GatePasses(px, 0x100A0001)) barcode_group(e);
  if (GatePasses(px, 0x100B0001)) {
    e.boolean("EdgeEnhancement", FALSE, &C::GetBool<0x100B0001, 0x100B0001>, &C::SetBool<0x100B0001, 0x100B0001>);
    e.number("EdgeEnhancementAlgorithm", LONG{0}, &C::GetLong<0x100B0002, 0x100B0001>,
             &C::SetLong<0x100B0002, 0x100B0001>);
  }
  if (GatePasses(px, 0x10090001)) {
    e.boolean("PatchCode", FALSE, &C::GetBool<0x10090001, 0x10090001>, &C::SetBool<0x10090001, 0x10090001>);
    e.real("PatchLeft", 0.0f, &C::GetPatchLeft, &C::SetPatchLeft);
    // The trigger sub-gate: its failures end the run.
    ZERR status = 0;
    // If ReadGuard returns false, both trigger entries are left out and the run continues with the
    // next group.
    if (ReadGuard()) {
      // Asked in container runs too, where GatePasses made no query. A bad status is thrown from
      // here, so none of the later groups are exchanged, while a good status with a zero value
      // only skips the two trigger entries.
      const LONG cap = QueryCap(kTriggerCap, &status);
      ThrowIfFailed(status);
      if (cap != 0) {
        e.boolean("PatchTrigger", FALSE, &C::GetPatchTrigger, &C::SetPatchTrigger);
        e.number("PatchTriggers", SHORT{0}, &C::GetPatchTriggers, &C::SetPatchTriggers);
      }
    }
  }
  if (GatePasses(px, 0x10080002)) deskew_group(e);
  if (GatePasses(px, 0x10040001)) {
    // The unit goes first so that, on a load, Units already holds the stored value when the height
    // and width setters run with the same kDespeckle index.
    e.member("DespeckleUnit", Units[zimgp::kDespeckle], 2);
    e.boolean("Despeckle", FALSE, &C::GetBool<0x10040001, 0x10040001>, &C::SetBool<0x10040001, 0x10040001>);
    e.real("DespeckleHeight", 32.0f, &C::GetLength<0x1004000A, 0x10040001, zimgp::kDespeckle>,
           &C::SetLength<0x1004000A, 0x10040001, zimgp::kDespeckle>);
    e.real("DespeckleWidth", 32.0f, &C::GetLength<0x10040009, 0x10040001, zimgp::kDespeckle>,
           &C::SetLength<0x10040009, 0x10040001, zimgp::kDespeckle>);
  }
  if (GatePasses(px, 0x10050001)) {
    e.boolean("BlackBorder", FALSE, &C::GetBool<0x10050001, 0x10050001>, &C::SetBool<0x10050001, 0x10050001>);
    e.number("BlackBorderWhiteNoiseGap", SHORT{0}, &C::GetShort<0x10050002, 0x10050001>,
             &C::SetShort<0x10050002, 0x10050001>);
  }
  // StreakRemoval has its own gate, but its accessors take Despeckle's 0x10040001 as their second
  // number.
  if (GatePasses(px, 0x10040006)) {
    e.boolean("StreakRemoval", FALSE, &C::GetBool<0x10040006, 0x10040001>, &C::SetBool<0x10040006, 0x10040001>);
    e.number("StreakWidth", SHORT{0}, &C::GetSignedShort<0x10040007, 0x10040001>,
             &C::SetShort<0x10040007, 0x10040001>);
  }
  if (GatePasses(px, 0x10060001)) {
    e.member("DeshadeUnit", Units[zimgp::kDeshade], 2);
    deshade_group(e);
  }
  if (GatePasses(px, 0x10070002)) {
    e.member("HorzLineUnit", Units[zimgp::kHorzLine], 2);
    horz_line_group(e);
  }
  if (GatePasses(px, 0x10070010)) {
    e.member("VertLineUnit", Units[zimgp::kVertLine], 2);
    vert_line_group(e);
  }
  // The version limits below apply to container data only; an INI run ignores them and relies on
  // the gates alone.
  const bool container = px.GetMode() == CZivraPropExchange::kContainer;
  const WORD major = HIWORD(version), minor = LOWORD(version);
  // Container data older than major version 3 has no such entry. It stands apart from the
  // BlackBorder group, behind the same gate, because entries keep their place in the order.
  if ((!container || major >= 3) && GatePasses(px, 0x10050001)) {
    e.boolean("BlackBorderCropImage", FALSE, &C::GetBool<0x10050003, 0x10050001>,
              &C::SetBool<0x10050003, 0x10050001>);
  }
  // The remaining groups need a container version with a minor number of at least 1. Version 3.0
  // stops here and 3.1 would go on, so a container save under the present kVersion ends at this
  // point and the scanner, endorse and annotate settings travel through INI runs.
  if (container && (major < 3 || minor < 1)) return;
  if (GatePasses(px, 0x1001013F)) {
    // Reads through a dedicated getter but writes through the generic setter, so the two
    // directions do not share the same path.
    e.boolean("ScannerBarcode", FALSE, &C::GetScannerBarcode, &C::SetBool<0x1001013F, 0x1001013F>);
  }
  if (GatePasses(px, 0x10010142)) {
    e.boolean("ScannerPatchCode", FALSE, &C::GetBool<0x10010142, 0x10010142>, &C::SetBool<0x10010142, 0x10010142>);
  }
  if (GatePasses(px, zimgp::kAutoEAEndorse)) {
    e.boolean("AutoEAEndorse", FALSE, &C::GetBool<zimgp::kAutoEAEndorse, zimgp::kAutoEAEndorse>,
              &C::SetBool<zimgp::kAutoEAEndorse, zimgp::kAutoEAEndorse>);
  }
  if (GatePasses(px, zimgp::kAutoEAAnnotate)) annotate_group(e);
}

void CZImgpCtrl::DoPropExchange(CPropExchange* px) {
  RunGuarded(kSource, kExchangeLine, [&] {
    // Has to come first: on a load it takes in the stored version that GetLoadedVersion returns
    // below, and on a save it records kVersion.
    ExchangeVersion(px, kVersion);
    CZivraOcx::DoPropExchange(px);
    CZivraPropExchange properties(px);
    // A load follows the version the data was saved with, a save the current one. Data saved as
    // 2.5, for example, gives major 2 and leaves BlackBorderCropImage out.
    ExchangeEntries(properties, px->IsLoading() ? GetLoadedVersion() : kVersion);
  });
}
