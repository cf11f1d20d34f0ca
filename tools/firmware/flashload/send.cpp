// Command 1: the file named by `szFWFileName` sent to the scanner's loader,
// a download head and then data blocks of 128 bytes while the scanner asks
// for more; and the block total of that file.

#include <windows.h>

#include <string>
#include <vector>

#include "firmware/image.h"
#include "firmware/loader_packets.h"
#include "instance.h"
#include "zcl/files.h"

namespace flashload {
namespace {

constexpr INT kReadMode = 0;
constexpr LONG kBlockBytes = static_cast<LONG>(firmware::kMostBlockData);

// The file's length by its end position, the file left where it was.
LONG length_of(HFILE file) {
  const LONG start = ZCLSeek(file, 0, 0);
  const LONG end = ZCLSeek(file, 0, 2);
  ZCLSeek(file, 0, 0);
  return start < 0 || end < 0 ? -1 : end - start;
}

// The whole file, at most the longest a loader takes (a longer one is read
// to one byte past that, and then refused). -134 when it does not open.
ZERR read_whole(const char* path, std::vector<uint8_t>* bytes) {
  const HFILE file = ZCLOpen(path, kReadMode);
  if (file == HFILE_ERROR) return ZERR_BAD_FILE_SPEC;
  const LONG length = length_of(file);
  bytes->resize(length < 0 ? 0 : std::min<size_t>(static_cast<size_t>(length), firmware::kMostLoaderFile + 1));
  const UINT got = bytes->empty() ? 0 : ZCLRead(file, bytes->data(), static_cast<UINT>(bytes->size()));
  ZCLClose(file);
  if (length < 0 || got != bytes->size()) return ZERR_BAD_FILE_SPEC;
  return ZERR_OK;
}

// A file the scanner could take: not empty, not longer than any store, a
// settings file that walks to its closing block (one cut between blocks
// would replace the scanner's settings with a part) or an image whose tag,
// length and CRC hold and whose model is the scanner's. Nothing else starts
// a transfer.
bool sendable(const std::vector<uint8_t>& file, const char* model) {
  if (file.empty() || file.size() > firmware::kMostLoaderFile) return false;
  if (firmware::is_settings_file(file)) return firmware::walk_whole_settings(file, nullptr);
  return model[0] != '\0' && firmware::check_image(file, model, nullptr) == firmware::ImageCheck::kGood;
}

// One packet out as a 134-byte transfer, its 4-byte reply back.
ZERR exchange(FlashLoadInstance& self, const firmware::ScannerLoaderPacket& packet,
              firmware::ScannerLoaderReply* reply) {
  if (ZERR status = send_packet(self.link, packet.bytes.data(), firmware::kMostPacketBytes)) return status;
  *reply = {};
  return read_reply(self.link, reply->bytes.data(), firmware::kReplyBytes);
}

// Lets the caller's window live between blocks: one waiting message, when
// there is one.
void pump_one() {
  MSG message;
  if (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The blocks, while the scanner asks for more. Only accepted blocks count;
// a block the scanner does not accept ends the send with -13, and so does
// a scanner that asks for more than the file holds.
ZERR send_blocks(FlashLoadInstance& self, const std::vector<uint8_t>& file, firmware::ScannerLoaderReply reply) {
  size_t at = 0;
  for (uint16_t block = 0; reply.wants_more(); ++block) {
    if (at >= file.size()) return ZERR_WRITE;
    const size_t n = std::min(file.size() - at, firmware::kMostBlockData);
    const auto packet = firmware::ScannerLoaderPacket::block(block, std::span(file).subspan(at, n));
    if (ZERR status = exchange(self, packet, &reply)) return status;
    if (!reply.accepted()) return ZERR_WRITE;
    at += n;
    self.dwBlocksSent = block + 1u;
    pump_one();
    if (self.stop) break;
  }
  return ZERR_OK;
}

ZERR send_checked(FlashLoadInstance& self) {
  self.dwBlocksSent = 0;
  std::vector<uint8_t> file;
  if (ZERR status = read_whole(self.szFWFileName, &file)) return status;
  if (self.link == nullptr || self.link->tag != kLinkTag) return ZERR_BAD_HANDLE;
  if (!sendable(file, self.inquiredModel)) return ZERR_WRITE;
  firmware::ScannerLoaderReply reply;
  const auto head = firmware::ScannerLoaderPacket::header(firmware::kHeadKindFirmware, static_cast<uint32_t>(file.size()));
  if (ZERR status = exchange(self, head, &reply)) return status;
  if (reply.takes_nothing()) return ZERR_OK;
  if (!reply.accepted()) return ZERR_WRITE;
  return send_blocks(self, file, reply);
}

}  // namespace

ZERR send_file(FlashLoadInstance& self) {
  if (self.sending) return kSequenceError;  // a handler run between blocks cannot start another
  self.sending = TRUE;
  self.stop = FALSE;
  const ZERR status = send_checked(self);
  self.sending = FALSE;
  self.lastResult = status;
  // Command 2 came while the blocks went: the pass-through closes now.
  if (self.closeWhenDone) {
    self.closeWhenDone = FALSE;
    close_link(self);
    drop_link(self);
  }
  return status;
}

ZERR blocks_total(const FlashLoadInstance& self, DWORD* blocks) {
  const HFILE file = ZCLOpen(self.szFWFileName, kReadMode);
  if (file == HFILE_ERROR) return ZERR_BAD_FILE_SPEC;
  const LONG length = length_of(file);
  ZCLClose(file);
  if (length < 0) return ZERR_BAD_FILE_SPEC;
  *blocks = static_cast<DWORD>((int64_t{length} + kBlockBytes - 1) / kBlockBytes);
  return ZERR_OK;
}

}  // namespace flashload
