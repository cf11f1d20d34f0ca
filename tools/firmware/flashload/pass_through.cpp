// The link to the scanner through the board's SCSI pass-through, TrnAspi,
// loaded by name at run time, and the two exchanges that carry a loader
// packet to the scanner and its reply back.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "firmware/loader_packets.h"
#include "instance.h"
#include "win/handles.h"

namespace flashload {
namespace {

constexpr char kLibrary[] = "TRNASPI.DLL";
constexpr BYTE kSenseBytes = 14;

// The entries, kept while the library is bound.
PTOpenEntry pt_open = nullptr;
PTCloseEntry pt_close = nullptr;
PTSendCmdEntry pt_send = nullptr;

template <typename Entry>
Entry bound(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// Frees the library, closing the pass-through first when asked and the
// entry is there.
void unbind(PassThroughLink& link, bool close) {
  if (close && pt_close != nullptr) pt_close(nullptr);
  if (link.library != 0) FreeLibrary(link.library);
  link.library = 0;
  pt_open = nullptr;
  pt_close = nullptr;
  pt_send = nullptr;
}

// One request of the loader's traffic: the CDB, the data both ways through
// a pointer token registered for the call.
ZERR exchange(const PassThroughLink* link, BYTE flags, const std::array<uint8_t, firmware::kCdbBytes>& cdb,
              BYTE* data, DWORD length) {
  if (link == nullptr || link->tag != kLinkTag) return ZERR_BAD_HANDLE;
  if (pt_send == nullptr) return kNoEntry;
  TrnAspiRequest request{};
  request.command = 2;  // execute a SCSI command
  request.flags = flags;
  request.dataLength = length;
  request.senseLength = kSenseBytes;
  request.cdbLength = static_cast<BYTE>(cdb.size());
  std::copy(cdb.begin(), cdb.end(), request.cdb);
  HANDLE token = zwin_handle_register(ZWIN_KIND_POINTER, data);
  request.data = token;
  const LONG status = pt_send(nullptr, &request);
  zwin_handle_unregister(token, ZWIN_KIND_POINTER);
  return static_cast<ZERR>(status);
}

}  // namespace

ZERR open_link(FlashLoadInstance& self) {
  if (self.link == nullptr) {
    self.link = static_cast<PassThroughLink*>(std::calloc(1, sizeof(PassThroughLink)));
    if (self.link == nullptr) return ZERR_BAD_POINTER;
    *self.link = {kLinkTag, kLinkPassThrough, 0};
  }
  PassThroughLink& link = *self.link;
  if (link.library != 0 && self.linkOpen) return ZERR_OK;  // already open: only the inquiry again
  if (link.library == 0) {
    link.library = LoadLibraryA(kLibrary);
    if (link.library == 0) return kNoLibrary;
    pt_open = bound<PTOpenEntry>(link.library, "TrnAspiPTOpen");
    pt_close = bound<PTCloseEntry>(link.library, "TrnAspiPTClose");
    pt_send = bound<PTSendCmdEntry>(link.library, "TrnAspiPTSendCmd");
    if (pt_open == nullptr || pt_close == nullptr || pt_send == nullptr) {
      unbind(link, true);
      return kNoEntry;
    }
  }
  const ZERR opened = static_cast<ZERR>(pt_open(nullptr));
  if (opened != ZERR_OK && opened != ZERR_ALREADY_OPEN) {
    unbind(link, true);
    return opened;
  }
  if (opened == ZERR_OK) self.linkOpen = TRUE;
  return opened;
}

// The flag stays set: a second close finds no library and answers -6.
ZERR close_link(FlashLoadInstance& self) {
  if (!self.linkOpen) return ZERR_OK;
  if (self.link == nullptr || self.link->tag != kLinkTag) return ZERR_BAD_HANDLE;
  if (self.link->library == 0 || pt_close == nullptr) return ZERR_NOT_OPEN;
  const ZERR status = static_cast<ZERR>(pt_close(nullptr));
  unbind(*self.link, false);
  return status;
}

void drop_link(FlashLoadInstance& self) {
  if (self.link == nullptr) return;
  unbind(*self.link, false);
  self.link->tag = 0;
  std::free(self.link);
  self.link = nullptr;
  self.linkOpen = FALSE;
}

ZERR send_packet(const PassThroughLink* link, const BYTE* data, DWORD length) {
  return exchange(link, TRNASPI_DATA_TO_DEVICE, firmware::send_cdb(length), const_cast<BYTE*>(data), length);
}

ZERR read_reply(const PassThroughLink* link, BYTE* buffer, DWORD length) {
  return exchange(link, TRNASPI_DATA_TO_HOST, firmware::read_cdb(length), buffer, length);
}

}  // namespace flashload
