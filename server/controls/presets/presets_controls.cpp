// The presets engine and the bound controls: loading a group into them,
// saving them into a group, and binding the companions to the scan control.

#include "presets_engine.h"
#include "tags_collection.h"
#include "win/comctl.h"
#include "win/com/automation.h"
#include "win/profile_update.h"

namespace zsettings {
namespace {

// The members of the bound controls the engine uses.
namespace scan {
constexpr DISPID kAction = 3, kScanWithoutSetSettings = 45, kIniFileName = 79, kIniSectionName = 80;
constexpr DISPID kImageProcCtl = 84, kFormProcCtl = 85;
constexpr SHORT kReadIni = 8, kWriteIni = 9;
}  // namespace scan
namespace imgp {
constexpr DISPID kAction = 2, kIniFileName = 7, kIniSectionName = 8;
constexpr SHORT kReadIni = 2, kWriteIni = 3;
}  // namespace imgp
constexpr DISPID kContainerSetFocus = static_cast<DISPID>(0x80011000);

std::string section(SHORT n, const char* control) { return "Group " + std::to_string(n) + " " + control; }

// Points a control at a section of the presets file and starts an INI action.
void run_ini_action(IDispatch* control, DISPID file_id, DISPID section_id, DISPID action_id, const std::string& file,
                    const std::string& name, SHORT action) {
  late_put_text(control, file_id, file);
  late_put_text(control, section_id, name);
  late_put(control, action_id, short_value(action));
}

// True when the object answers as a scan control does.
bool is_scan_control(IDispatch* object) {
  std::u16string name = zwin::ansi_to_wide("ScanWithoutSetSettings");
  LPOLESTR names[1] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) && id == scan::kScanWithoutSetSettings;
}

}  // namespace

void ZSettingsClass::load_group(SHORT index) {
  try {
    if (ini_file_.empty()) raise(ZS_ERROR_LOADGROUP, "Error Loading Group");
    const SHORT previous = selected_;
    selected_ = index;
    load_selected_group();
    selected_ = previous;
  } catch (const EngineError& e) {
    if (e.number == ZS_ERROR_READINIERROR) throw;
    raise(ZS_ERROR_LOADGROUP, "Error Loading Group");
  }
}

// Every control is asked even when one fails; a failure is reported at the
// end, whichever controls are bound.
void ZSettingsClass::load_selected_group() {
  bool failed = false;
  const auto attempt = [&failed](auto&& call) {
    try {
      call();
    } catch (const EngineError&) {
      failed = true;
    }
  };
  if (scan_) {
    attempt([&] { late_put_text(scan_.get(), scan::kIniFileName, ini_file_); });
    attempt([&] { late_put_text(scan_.get(), scan::kIniSectionName, section(selected_, "ZScan")); });
    attempt([&] { late_put(scan_.get(), scan::kAction, short_value(scan::kReadIni)); });
  }
  if (imgp_) {
    attempt([&] { late_put_text(imgp_.get(), imgp::kIniFileName, ini_file_); });
    attempt([&] { late_put_text(imgp_.get(), imgp::kIniSectionName, section(selected_, "ZImgp")); });
    attempt([&] { late_put(imgp_.get(), imgp::kAction, short_value(imgp::kReadIni)); });
  }
  if (failed) raise(ZS_ERROR_READINIERROR, "Error loading selected properties group from INI file");
}

void ZSettingsClass::save_controls(SHORT index) {
  VARIANT without = late_get(scan_.get(), scan::kScanWithoutSetSettings);
  const bool set = bool_of(without);
  VariantClear(&without);
  if (set) late_put(scan_.get(), scan::kScanWithoutSetSettings, bool_value(false));
  run_ini_action(scan_.get(), scan::kIniFileName, scan::kIniSectionName, scan::kAction, ini_file_,
                 section(index, "ZScan"), scan::kWriteIni);
  run_ini_action(imgp_.get(), imgp::kIniFileName, imgp::kIniSectionName, imgp::kAction, ini_file_,
                 section(index, "ZImgp"), imgp::kWriteIni);
}

void ZSettingsClass::UpdateFromControls() {
  try {
    // Both controls' sections in one replacement of the file.
    zwin::ProfileTransaction change(ini_file_.c_str());
    save_controls(selected_);
    if (change.Locked() && !change.Commit()) raise(ZS_ERROR_WRITEINIERROR, "Error writing to INI file");
    settings_changed_ = false;
  } catch (const EngineError&) {
    raise(ZS_ERROR_WRITEINIERROR, "Error writing to INI file");
  }
}

void ZSettingsClass::SetZScanCtl(IDispatch* control) {
  if (control != nullptr && !is_scan_control(control)) raise(kErrorTypeMismatch, "Type mismatch");
  scan_ = DispatchRef(control);
}

void ZSettingsClass::bind_companion(DISPID slot, IDispatch* companion) {
  if (!scan_) raise(kErrorObjectNotSet, "Object variable or With block variable not set");
  if (companion == nullptr) {
    late_put(scan_.get(), slot, short_value(0));
    return;
  }
  // The slot takes the companion's default value, its Dispatch number; it
  // is asked for by name, as not every companion answers it as DISPID_VALUE.
  std::u16string name = zwin::ansi_to_wide("Dispatch");
  LPOLESTR names[1] = {name.data()};
  DISPID dispatch = DISPID_UNKNOWN;
  if (FAILED(companion->GetIDsOfNames(IID_NULL, names, 1, 0, &dispatch))) dispatch = DISPID_VALUE;
  VARIANT value = late_get(companion, dispatch);
  try {
    late_put(scan_.get(), slot, value);
  } catch (...) {
    VariantClear(&value);
    throw;
  }
  VariantClear(&value);
}

void ZSettingsClass::SetZImgpCtl(IDispatch* control) {
  imgp_ = DispatchRef(control);
  bind_companion(scan::kImageProcCtl, control);
}

void ZSettingsClass::SetZFormCtl(IDispatch* control) {
  form_ = DispatchRef(control);
  bind_companion(scan::kFormProcCtl, control);
}

IDispatch* ZSettingsClass::GroupTags() {
  if (!tags_) {
    IDispatch* made = new_tags_collection();
    tags_ = DispatchRef(made);
    made->Release();
  }
  tags_.get()->AddRef();
  return tags_.get();
}

void ZSettingsClass::SetSettingsChanged(const VARIANT& value) { settings_changed_ = bool_of(value); }

void ZSettingsClass::BeginEdit() {
  // The focus goes to the list view through its container when it offers
  // SetFocus; the list view's own label edit takes the focus anyway.
  try {
    VARIANT none = late_call(list_.get(), kContainerSetFocus);
    VariantClear(&none);
  } catch (const EngineError& e) {
    if (e.number != static_cast<LONG>(DISP_E_MEMBERNOTFOUND)) throw;
  }
  VARIANT none = late_call(list_.get(), comctl::kLvStartLabelEdit);
  VariantClear(&none);
}

}  // namespace zsettings
