#pragma once
// TWAINClass: the source's capability state and its negotiation. It answers
// DAT_CAPABILITY's five operations from the capability table, reading and
// setting the scan control through its automation connection, and fills
// its defaults from the control at each open. Other parts of the source
// use four of its words: the pending event message, the transfer count, the
// transfer mechanism and the pixel flavor. Refusals are CRelayErrors.

#include "link/automation.h"
#include "twain/protocol.h"

class TWAINClass {
 public:
  TWAINClass();

  // DAT_CAPABILITY: `server` is the scanning server (told of triplets the
  // source does not carry out), null when there is none.
  void Get(zivrads::Automation& scan_control, zivrads::Automation* server, TW_CAPABILITY& cap);
  void GetCurrent(zivrads::Automation& scan_control, zivrads::Automation* server, TW_CAPABILITY& cap);
  void GetDefault(zivrads::Automation& scan_control, zivrads::Automation* server, TW_CAPABILITY& cap);
  void Set(zivrads::Automation& scan_control, zivrads::Automation* server, TW_CAPABILITY& cap);
  void Reset(zivrads::Automation& scan_control, zivrads::Automation* server, TW_CAPABILITY& cap);

  // The defaults taken from the scan control at MSG_OPENDS; ends with the
  // control's side at open.
  void SetDefaultStruct(zivrads::Automation& scan_control);
  // CAP_DEVICEONLINE: the device released and reserved again (with a reset
  // when the reservation fails); TRUE when it ends reserved.
  BOOL GetDeviceOnline(zivrads::Automation& scan_control);

  // The notification MSG_PROCESSEVENT delivers next: MSG_NULL (none),
  // MSG_XFERREADY or MSG_CLOSEDSREQ.
  void SetPendingMessage(TW_UINT16 message) { pending_message_ = message; }
  TW_UINT16 GetPendingMessage() const { return pending_message_; }

  TW_UINT16 GetXferMech() const { return xfer_mech_; }
  void SetXferMech(TW_UINT16 mechanism) { xfer_mech_ = mechanism; }
  TW_UINT16 GetPixelFlavor() const { return pixel_flavor_; }
  void SetPixelFlavor(TW_UINT16 flavor) { pixel_flavor_ = flavor; }
  TW_INT16 GetXferCount() const { return xfer_count_; }

  // The frames DAT_IMAGELAYOUT MSG_SET stored for each side.
  const TW_FRAME& GetFrontFrame() const { return front_frame_; }
  const TW_FRAME& GetBackFrame() const { return back_frame_; }
  void SetFrames(const TW_FRAME& front, const TW_FRAME& back) {
    front_frame_ = front;
    back_frame_ = back;
  }
  // Fields in their order; everything but the pending message and the stored
  // frames is set again each time the source is opened. The capability
  // rules (cap_rules_*.cpp) read and write them.
  TW_UINT16 default_units_ = TWUN_INCHES;
  TW_INT16 default_resolution_ = 0;
  TW_UINT16 default_size_ = TWSS_NONE;
  TW_UINT16 current_size_ = TWSS_NONE;
  TW_UINT8 auto_bright_available_ = 0;
  TW_FIX32 default_brightness_{};
  TW_FIX32 default_contrast_{};
  TW_UINT16 planar_chunky_ = TWPC_PLANAR;
  TW_UINT16 bit_order_ = TWBO_MSBFIRST;
  TW_UINT16 pending_message_ = MSG_NULL;
  TW_INT16 xfer_count_ = -1;
  TW_INT16 default_xfer_count_ = -1;
  TW_UINT16 pixel_type_ = TWPT_BW;
  TW_UINT16 xfer_mech_ = TWSX_NATIVE;
  TW_UINT16 pixel_flavor_ = TWPF_CHOCOLATE;
  TW_UINT16 default_pixel_flavor_ = TWPF_CHOCOLATE;
  TW_FRAME front_frame_{};
  TW_FRAME back_frame_{};
};
