// The inquiry: the scanner's model, firmware version, maker and model read
// from its loader's reply.

#include <cstring>
#include <string>

#include "firmware/loader_packets.h"
#include "instance.h"

namespace flashload {
namespace {

// Copies a text cut to the field, always ended.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

// A reply of the wrong form is -13. The model text is kept from the short
// form too (a scanner in its boot loader still names its model), so that a
// firmware image for it can be checked and sent.
ZERR inquire(FlashLoadInstance& self) {
  const auto packet = firmware::ScannerLoaderPacket::inquiry(0);
  if (ZERR status = send_packet(self.link, packet.bytes.data(), firmware::kInquiryPacketBytes)) return status;
  firmware::ScannerLoaderReply reply;
  if (ZERR status = read_reply(self.link, reply.bytes.data(), firmware::kInquiryReplyBytes)) return status;
  if (reply.full_inquiry() || reply.short_inquiry()) put(self.inquiredModel, reply.model_text());
  if (!reply.full_inquiry()) return ZERR_WRITE;
  put(self.szCVNFWVer, reply.version_text());
  if (reply.maker_code() == firmware::kMakerFujitsu) {
    put(self.szScannerName, "Fujitsu");
    if (reply.model_code() == firmware::kModelM4099D) put(self.szScannerModel, "M4099D");
    if (reply.model_code() == firmware::kModelM4097D) put(self.szScannerModel, "M4097D");
  }
  return ZERR_OK;
}

}  // namespace flashload
