// The picking rectangles: a view's zone and the scan control's picking
// rectangle of the same side, kept equal both ways, and the views' zone
// events that drive it.

#include "dualdisplay_ctrl.h"
#include "dualdisplay_errors.h"
#include "view_members.h"

namespace zf = zwin::forms;
using namespace zdualdisplay;

namespace zdualdisplay {

namespace {
// Takes over the variant passed in and clears it, so a property read can be handed straight in
// without leaking a string or an object.
VARIANT converted(VARIANT v, VARTYPE type) {
  VARIANT out;
  VariantInit(&out);
  const HRESULT hr = VariantChangeType(&out, &v, 0, type);
  // Clears before the result is checked, because the throw below would otherwise leave the source
  // uncleared.
  VariantClear(&v);
  if (FAILED(hr)) AfxThrowOleException(hr);
  return out;
}
}  // namespace

// The results of these two reads need no clearing, since a VT_R4 or VT_I4 variant owns nothing.
float as_float(VARIANT v) { return converted(v, VT_R4).fltVal; }
LONG as_long(VARIANT v) { return converted(v, VT_I4).lVal; }

VARIANT float_value(float value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R4;
  v.fltVal = value;
  return v;
}
VARIANT short_value(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}
VARIANT bool_value(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

}  // namespace zdualdisplay

// The scan control's side set for the time of a routine, and put back on
// every way out.
class CDualDisplayCtrl::SideMode {
 public:
  // The current side is read into saved_ before the new one is set. If either call throws, the
  // object was never built and its destructor does not run.
  SideMode(COleDispatchDriver& scan, int side) : scan_(scan), saved_(static_cast<SHORT>(as_long(scan.GetProperty(kScanSideMode)))) {
    scan_.SetProperty(kScanSideMode, short_value(static_cast<SHORT>(side)));
  }
  // Nothing may escape here: the destructor also runs while another exception unwinds, and a
  // second one would end the process.
  ~SideMode() {
    try {
      scan_.SetProperty(kScanSideMode, short_value(saved_));
    } catch (const CException&) {
    }
  }
  SideMode(const SideMode&) = delete;
  SideMode& operator=(const SideMode&) = delete;

 private:
  COleDispatchDriver& scan_;
  SHORT saved_;
};

namespace {

// Runs a picking step; any failure becomes 813.
template <class Step>
void picking_step(Step step) {
  // A SideMode inside the step is destroyed during unwinding, so the scan control's old side is
  // put back before 813 is raised.
  try {
    step();
  } catch (const CException&) {
    raise(kInvalidFrontPicking);
  }
}

// The unit a zone takes for the scan control's current side.
SHORT zone_units(COleDispatchDriver& scan) {
  // The pixel flag wins over the unit property: with it set the answer is 2, whatever kUnit holds.
  // Call it under a SideMode, as the answer is for the side then set.
  return as_bool(scan.GetProperty(kPickingPixels)) ? kUnitPixels : static_cast<SHORT>(as_long(scan.GetProperty(kUnit)));
}

}  // namespace

// Copies from the view to the scan control; ShowPickingInView goes the other way. The zone count
// alone decides whether picking is on.
void CDualDisplayCtrl::UpdatePickingFromView(int side) {
  COleDispatchDriver& s = scan();
  picking_step([&] {
    SideMode mode(s, side);
    zf::OleControl& v = view(side);
    if (zone_count(v) > 0) {
      s.SetProperty(kPickingRect, bool_value(true));
      // The zone gets the scan control's unit before its four numbers are read, so that both ends
      // count in the same unit.
      v.PutShort(kZoneUnits, zone_units(s));
      s.SetProperty(kPickingLeft, float_value(as_float(v.Get(kZoneLeft))));
      s.SetProperty(kPickingTop, float_value(as_float(v.Get(kZoneTop))));
      s.SetProperty(kPickingWidth, float_value(as_float(v.Get(kZoneWidth))));
      s.SetProperty(kPickingHeight, float_value(as_float(v.Get(kZoneHeight))));
    } else {
      // Only the flag goes off; the left, top, width and height last set are not touched.
      s.SetProperty(kPickingRect, bool_value(false));
    }
  });
}

// Copies both sides even when one zone changed. The connection is checked first, since each side's
// update needs the scan control.
void CDualDisplayCtrl::UpdatePickingFromViews() {
  if (scan_ == nullptr) raise(kNotConnected);
  UpdatePickingFromView(0);
  UpdatePickingFromView(1);
}

void CDualDisplayCtrl::ShowPickingInView(int side) {
  COleDispatchDriver& s = scan();
  picking_step([&] {
    SideMode mode(s, side);
    zf::OleControl& v = view(side);
    const bool on = as_bool(s.GetProperty(kPickingRect));
    // One non-zero dimension is enough: a rectangle 400 wide and 0 high still gets a zone, while 0
    // by 0 counts as no picking.
    if (on && (as_float(s.GetProperty(kPickingHeight)) != 0 || as_float(s.GetProperty(kPickingWidth)) != 0)) {
      // An existing zone is reused and only moved, so repeated calls do not add zones.
      if (zone_count(v) == 0) {
        v.PutShort(kZoneAction, kZoneCreate);
        v.PutLong(kZoneBorderColor, kRed);
      }
      v.PutShort(kZoneUnits, zone_units(s));
      v.Put(kZoneLeft, float_value(as_float(s.GetProperty(kPickingLeft))));
      v.Put(kZoneTop, float_value(as_float(s.GetProperty(kPickingTop))));
      v.Put(kZoneWidth, float_value(as_float(s.GetProperty(kPickingWidth))));
      v.Put(kZoneHeight, float_value(as_float(s.GetProperty(kPickingHeight))));
      // With a zone present the view is put in edit mode; the create-and-edit mode comes back when
      // the zone is deleted.
      v.PutShort(kBandingMode, kBandingEdit);
    } else if (zone_count(v) > 0) {
      v.PutShort(kZoneAction, kZoneDelete);
      v.PutShort(kBandingMode, kBandingCreateEdit);
    }
    VARIANT r = v.Call(DISPID_REFRESH);
    VariantClear(&r);
  });
}

// Puts a zone moved off the page back where the scanner has it; unlike the
// showing above, it needs both a width and a height.
void CDualDisplayCtrl::RestoreZoneFromPicking(int side) {
  COleDispatchDriver& s = scan();
  picking_step([&] {
    SideMode mode(s, side);
    zf::OleControl& v = view(side);
    // A rectangle 400 wide and 0 high fails this test, so the zone is deleted below instead of
    // restored.
    if (as_bool(s.GetProperty(kPickingRect)) && as_float(s.GetProperty(kPickingHeight)) != 0 &&
        as_float(s.GetProperty(kPickingWidth)) != 0) {
      if (zone_count(v) == 0) {
        // The mode that allows creating is set for the creation, then narrowed to editing.
        v.PutShort(kBandingMode, kBandingCreateEdit);
        v.PutShort(kZoneAction, kZoneCreate);
        v.PutShort(kBandingMode, kBandingEdit);
      }
      // The unit is not put here, so these numbers count in the unit the zone already has.
      v.Put(kZoneHeight, float_value(as_float(s.GetProperty(kPickingHeight))));
      v.Put(kZoneWidth, float_value(as_float(s.GetProperty(kPickingWidth))));
      v.Put(kZoneLeft, float_value(as_float(s.GetProperty(kPickingLeft))));
      v.Put(kZoneTop, float_value(as_float(s.GetProperty(kPickingTop))));
    } else if (zone_count(v) > 0) {
      // The view reports this deletion through ZoneDelete like any other, so on_zone_delete turns
      // picking off and fires the change event.
      v.PutShort(kZoneAction, kZoneDelete);
      v.PutShort(kBandingMode, kBandingCreateEdit);
    }
    VARIANT r = v.Call(DISPID_REFRESH);
    VariantClear(&r);
  });
}

// Measures the page in the zone's own unit by switching the scan control's kScanSizePixels, which
// stays switched afterwards. A failed read or conversion counts as outside, which sends
// on_zone_change to the restore.
bool CDualDisplayCtrl::ZoneInsidePage(int side) {
  try {
    COleDispatchDriver& s = scan();
    zf::OleControl& v = view(side);
    s.SetProperty(kScanSizePixels, bool_value(as_long(v.Get(kZoneUnits)) == kUnitPixels));
    const float width = as_float(s.GetProperty(kScanSizeWidth));
    const float length = as_float(s.GetProperty(kScanSizeLength));
    const float left = as_float(v.Get(kZoneLeft)), top = as_float(v.Get(kZoneTop));
    const float zone_width = as_float(v.Get(kZoneWidth)), zone_height = as_float(v.Get(kZoneHeight));
    // Touching an edge is still inside: on a page 2480 wide, left 2000 with width 480 passes and
    // width 481 does not.
    return !(left > width || left < 0 || left + zone_width > width || top > length || top < 0 ||
             top + zone_height > length);
  } catch (const CException&) {
    return false;
  }
}

// --- The views' zone events --------------------------------------------------------

void CDualDisplayCtrl::connect_view_events(int side) {
  // The handlers hold this as a bare pointer, so the control must outlive these connections.
  // Moving and resizing share one handler because both need the page check.
  zf::OleControl& v = view(side);
  v.On("ZoneCreate", [this, side](const zf::ControlEvent&) { on_zone_create(side); });
  v.On("ZoneDelete", [this, side](const zf::ControlEvent&) { on_zone_delete(side); });
  v.On("ZoneMove", [this, side](const zf::ControlEvent&) { on_zone_change(side); });
  v.On("ZoneResize", [this, side](const zf::ControlEvent&) { on_zone_change(side); });
}

namespace {
constexpr DISPID kPickFrontChange = 1, kPickBackChange = 2;
}

// The picking rectangles are updated before the event fires, so the host's handler reads the new
// values. If a step fails, the exception stops here and no event is fired.
void CDualDisplayCtrl::on_zone_create(int side) {
  try {
    zf::OleControl& v = view(side);
    v.PutLong(kZoneBorderColor, kRed);
    VARIANT r = v.Call(DISPID_REFRESH);
    VariantClear(&r);
    for (int each : {0, 1}) view(each).PutShort(kBandingMode, kBandingEdit);
    UpdatePickingFromViews();
    FireEvent(side == 0 ? kPickFrontChange : kPickBackChange);
  } catch (const CException&) {
  }
}

// The view has no zone left by now, so the update finds a count of 0 and switches this side's
// picking off.
void CDualDisplayCtrl::on_zone_delete(int side) {
  try {
    view(side).PutShort(kBandingMode, kBandingCreateEdit);
    UpdatePickingFromViews();
    FireEvent(side == 0 ? kPickFrontChange : kPickBackChange);
  } catch (const CException&) {
  }
}

// A zone still on the page is copied to the scan control and announced. One off the page is put
// back from the scan control, with no change event fired from here.
void CDualDisplayCtrl::on_zone_change(int side) {
  try {
    if (ZoneInsidePage(side)) {
      UpdatePickingFromViews();
      FireEvent(side == 0 ? kPickFrontChange : kPickBackChange);
    } else {
      RestoreZoneFromPicking(side);
    }
  } catch (const CException&) {
  }
}
