#pragma once
// Where the server's forms get their hosted controls. The program hosts
// them as in-process ActiveX controls by ProgID (OleControlHost); the
// tests give the forms controls of their own through the same seam.

#include <memory>
#include <string>
#include <vector>

#include "win/forms.h"

namespace relay {

inline constexpr const char* kZScanProgID = "ZSCAN.ZscanCtrl.1";
inline constexpr const char* kZImgpProgID = "ZIMGP.ZImgpCtrl.1";
inline constexpr const char* kZSettingsProgID = "ZSettingsControl.ZSettings";
inline constexpr const char* kZDualDisplayProgID = "ZDualDisplayProject.ZDualDisplay";
inline constexpr const char* kZJobResultColProgID = "ZJobResultColComponent.ZJobResultCol";
inline constexpr const char* kTabbedDialogProgID = "ZTabbedDialog.IZTabbedDialog";

class ControlHost {
 public:
  virtual ~ControlHost() = default;
  // The control's IDispatch (kept by the host for the life of the surface's
  // form, no reference for the caller), or null when it cannot be made.
  virtual IDispatch* Create(zwin::forms::Surface& surface, const std::string& name, const std::string& progid,
                            int left, int top, int width, int height, bool visible) = 0;
  // The hosted control of that name, for its events (null when the host
  // does not have ActiveX sites).
  virtual zwin::forms::OleControl* Site(const std::string& /*name*/) { return nullptr; }
};

class OleControlHost final : public ControlHost {
 public:
  IDispatch* Create(zwin::forms::Surface& surface, const std::string& name, const std::string& progid, int left,
                    int top, int width, int height, bool visible) override;
  zwin::forms::OleControl* Site(const std::string& name) override;

 private:
  std::vector<std::unique_ptr<zwin::forms::OleControl>> controls_;
};

}  // namespace relay
