#pragma once
// The calls on the scanning server and its scan control that enabling,
// disabling and the transfers make. Each failing call throws (an automation
// failure), which ends the triplet in DS_Entry's catch-all unless the
// caller catches it. The link binds them to its dispatch connections; the
// tests put calls of their own in their place.

#include <cstdint>

#include "twain/protocol.h"

class CDataSource;

namespace zivrads {

// The scan control's ScanSideMode values.
inline constexpr int32_t kSideFront = 0;
inline constexpr int32_t kSideBack = 1;
// The scan control's Action that stops a scan at once.
inline constexpr int32_t kActionStopImmediate = 13;

class ServerCalls {
 public:
  // The server object.
  virtual void SetPageCount(int32_t how_many) = 0;
  virtual void ShowUI(const char* file_name) = 0;
  virtual int32_t ScanWithoutUI(const char* file_name, bool batch_mode) = 0;
  virtual int32_t GetHWND() = 0;
  virtual void HideUI() = 0;
  // False once the server's process has ended (its connection is gone).
  virtual bool ServerAlive() = 0;

  // The scan control.
  virtual bool DeviceBusy() = 0;
  virtual void SetAction(int32_t action) = 0;
  virtual void SetIOWriteMode(int32_t mode) = 0;
  virtual void SetIOStgFlt(const char* filter) = 0;
  virtual uint32_t ScanDpi() = 0;
  virtual bool ScanDuplexCap() = 0;
  virtual bool ScanDuplex() = 0;
  virtual void SetScanSideMode(int32_t side) = 0;
  // The current frame of a side at `dpi` in the TWAIN unit the control's
  // unit properties stand for: those read (once), the side put on the
  // control, then its picking rectangle, or the page size when the
  // rectangle is all zero.
  virtual void CurrentFrame(int32_t side, TW_FRAME* frame, int32_t dpi) = 0;
  // Writes the frame as the side's picking rectangle; failures are
  // swallowed.
  virtual void WritePickingRect(const TW_FRAME& frame, int32_t side) = 0;

 protected:
  ~ServerCalls() = default;
};

// The calls for the source: those the tests installed, else the link's.
ServerCalls& Server(CDataSource& source);

// The link's calls over its connections (scan_server_link.cpp).
ServerCalls& LinkServerCalls(CDataSource& source);

// Installs calls in place of the link's (null: the link's again).
void InstallServerCalls(ServerCalls* calls);

}  // namespace zivrads
