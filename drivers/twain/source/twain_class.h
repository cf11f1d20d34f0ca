#pragma once
// TWAINClass: the source's capability state. Capability negotiation fills
// and answers it; other parts of the source use four of its words: the
// pending event message, the transfer count, the transfer mechanism and the
// pixel flavor.

#include "twain/protocol.h"

class TWAINClass {
 public:
  TWAINClass();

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

 private:
  // Fields in their order; everything but the pending message and the stored
  // frames is set again each time the source is opened.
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
