// The scan's server calls over the link: the server object's typed calls
// and the scan control's properties and frames.

#include "capabilities/scan_bridge.h"
#include "link/scan_server.h"
#include "link/server_link.h"

namespace zivrads {

namespace {

// A call without its connection fails as a broken connection does.
Automation& attached(const DispatchLink& link) {
  // Flagged as not raised by the object, with code 0, so a handler of AutomationFailure also
  // covers a missing link, and the null pointer is never dereferenced.
  if (!link) throw AutomationFailure(false, 0, "no connection to the scanning server");
  return *link;
}

// Looks the connections up in the bound source on every call instead of keeping them, so a link
// closed or reopened in between is noticed by the next call. Bind has to run first, because
// source_ starts out null.
class LinkCalls final : public ServerCalls {
 public:
  void Bind(CDataSource& source) { source_ = &source; }

  void SetPageCount(int32_t how_many) override { relay_calls::SetPageCount(server(), how_many); }
  void ShowUI(const char* file_name) override { relay_calls::ShowUI(server(), file_name); }
  int32_t ScanWithoutUI(const char* file_name, bool batch_mode) override {
    return relay_calls::ScanWithoutUI(server(), file_name, batch_mode);
  }
  int32_t GetHWND() override { return relay_calls::GetHWND(server()); }
  void HideUI() override { relay_calls::HideUI(server()); }
  bool ServerAlive() override {
    // Reads the link directly, not through server(), so a missing connection answers false instead
    // of throwing.
    const DispatchLink& link = source_->server_links.server;
    return link && link->Connected();
  }

  bool DeviceBusy() override { return control().DeviceBusy() != FALSE; }
  void SetAction(int32_t action) override { control().SetAction(action); }
  void SetIOWriteMode(int32_t mode) override { control().SetIOWriteMode(mode); }
  void SetIOStgFlt(const char* filter) override { control().SetIOStgFlt(filter); }
  uint32_t ScanDpi() override { return static_cast<uint32_t>(control().ScanDpi()); }
  bool ScanDuplexCap() override { return control().ScanDuplexCap() != FALSE; }
  bool ScanDuplex() override { return control().ScanDuplex() != FALSE; }
  void SetScanSideMode(int32_t side) override { control().SetScanSideMode(side); }
  void CurrentFrame(int32_t side, TW_FRAME* frame, int32_t dpi) override {
    // A missing connection throws here, before the frame is touched. The frame is then
    // dereferenced unchecked, so it must not be null.
    ScanControl c = control();
    CurrentFrameInCurrentUnit(c, side, *frame, dpi);
  }
  void WritePickingRect(const TW_FRAME& frame, int32_t side) override {
    // Passes the raw pointer, null when nothing is attached, so that control() does not throw
    // here. The zivrads:: qualifier is needed because this member hides the free function of the
    // same name.
    zivrads::WritePickingRect(source_->server_links.scan_control.get(), &frame, side);
  }

 private:
  Automation& server() { return attached(source_->server_links.server); }
  ScanControl control() { return ScanControl(attached(source_->server_links.scan_control)); }

  CDataSource* source_ = nullptr;
};

}  // namespace

ServerCalls& LinkServerCalls(CDataSource& source) {
  // One object serves every source and acts for the one bound last, so a reference kept from an
  // earlier call follows the latest Bind.
  static LinkCalls calls;
  calls.Bind(source);
  return calls;
}

}  // namespace zivrads
