// Drives DS_Entry with sequences of triplets from any data group, argument
// type and message, from the application that has the source, a second one
// and a null origin, with pData a well-formed buffer of the triplet's
// structure, one whose bytes stop short (the rest garbage: strings without
// their zero, counts and handles of nothing) or null; between them the test hooks move
// the state, record or forget the application, plant notifications and
// faults, and DSM_Msg is called. Checks that every answer is a TWAIN return
// code and that the state stays within 3 to 7.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "process/test_hooks.h"
#include "process/twain_source.h"

ZEXPORT zivrads::TestHooks* ZivraDsTestHooks();

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr TW_UINT16 kDats[] = {DAT_NULL, DAT_CAPABILITY, DAT_EVENT, DAT_IDENTITY, DAT_PARENT, DAT_PENDINGXFERS,
                               DAT_SETUPMEMXFER, DAT_SETUPFILEXFER, DAT_STATUS, DAT_USERINTERFACE, DAT_XFERGROUP,
                               DAT_IMAGEINFO, DAT_IMAGELAYOUT, DAT_IMAGEMEMXFER, DAT_IMAGENATIVEXFER,
                               DAT_IMAGEFILEXFER, DAT_GRAYRESPONSE};
constexpr TW_UINT16 kMsgs[] = {MSG_NULL, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST, MSG_GETNEXT,
                               MSG_SET, MSG_RESET, MSG_QUERYSUPPORT, MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_OPENDS,
                               MSG_CLOSEDS, MSG_USERSELECT, MSG_DISABLEDS, MSG_ENABLEDS, MSG_ENABLEDSUIONLY,
                               MSG_PROCESSEVENT, MSG_ENDXFER};

// The size of the structure a triplet's pData points at.
size_t structure_size(TW_UINT16 dat, TW_UINT16 msg) {
  if (msg == MSG_PROCESSEVENT) return sizeof(TW_EVENT);
  switch (dat) {
    case DAT_CAPABILITY: return sizeof(TW_CAPABILITY);
    case DAT_IDENTITY: return sizeof(TW_IDENTITY);
    case DAT_PENDINGXFERS: return sizeof(TW_PENDINGXFERS);
    case DAT_SETUPMEMXFER: return sizeof(TW_SETUPMEMXFER);
    case DAT_SETUPFILEXFER: return sizeof(TW_SETUPFILEXFER);
    case DAT_STATUS: return sizeof(TW_STATUS);
    case DAT_USERINTERFACE: return sizeof(TW_USERINTERFACE);
    case DAT_XFERGROUP: return sizeof(TW_UINT32);
    case DAT_IMAGEINFO: return sizeof(TW_IMAGEINFO);
    case DAT_IMAGELAYOUT: return sizeof(TW_IMAGELAYOUT);
    case DAT_IMAGEMEMXFER: return sizeof(TW_IMAGEMEMXFER);
    case DAT_IMAGENATIVEXFER: return sizeof(TW_UINT32);
    default: return 8;
  }
}

TW_IDENTITY identity(TW_UINT32 id) {
  TW_IDENTITY i{};
  i.Id = id;
  std::strcpy(i.ProductName, "fuzz");
  return i;
}

void hook_step(Input& in, zivrads::TestHooks& hooks, TW_IDENTITY& app) {
  switch (in.byte() % 6) {
    case 0: hooks.SetState(static_cast<TW_UINT16>(3 + in.byte() % 5)); break;
    case 1: hooks.SetApplication(&app); break;
    case 2: hooks.SetApplication(nullptr); break;
    case 3: hooks.SetPendingEvent(in.byte() % 2 ? MSG_XFERREADY : MSG_CLOSEDSREQ); break;
    case 4: hooks.ArmHandlerFault(); break;
    default: {
      const char16_t text[] = u"ZIVRAXXX";
      DSM_Msg(in.word() | (static_cast<DWORD>(in.byte()) << 16), in.byte() % 2 ? text : nullptr);
      break;
    }
  }
}

void triplet_step(Input& in, TW_IDENTITY& app, TW_IDENTITY& other) {
  const uint8_t who = in.byte() % 3;
  pTW_IDENTITY origin = who == 0 ? &app : who == 1 ? &other : nullptr;
  const uint8_t dg_pick = in.byte();
  const TW_UINT32 dg = dg_pick < 200 ? (dg_pick % 2 ? DG_CONTROL : DG_IMAGE) : dg_pick;
  const uint8_t dat_pick = in.byte();
  const TW_UINT16 dat = dat_pick < 240 ? kDats[dat_pick % std::size(kDats)] : in.word();
  const uint8_t msg_pick = in.byte();
  const TW_UINT16 msg = msg_pick < 240 ? kMsgs[msg_pick % std::size(kMsgs)] : in.word();
  const size_t full = structure_size(dat, msg);
  const uint8_t mode = in.byte() % 4;
  // pData carries no size, so no source can tell a block smaller than the
  // triplet's structure: each block is exactly the structure (a heap block,
  // so anything past it is caught), filled from the input in full, or only
  // up to a point with garbage after it; or pData is null.
  const size_t filled = mode == 1 ? in.byte() % full : full;
  std::vector<unsigned char> block(full, 0xAA);
  for (size_t i = 0; i < filled; ++i) block[i] = in.byte();
  const TW_UINT16 rc = DS_Entry(origin, dg, dat, msg, mode == 0 ? nullptr : block.data());
  if (rc > TWRC_DATANOTAVAILABLE) std::abort();
  const TW_UINT16 state = ZivraDsTestHooks()->State();
  if (state < 3 || state > 7) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zivrads::TestHooks& hooks = *ZivraDsTestHooks();
  hooks.Reset();
  TW_IDENTITY app = identity(5);
  TW_IDENTITY other = identity(6);
  Input in(data, size);
  for (int steps = 0; !in.empty() && steps < 64; ++steps) {
    if (in.byte() % 4 == 0) {
      hook_step(in, hooks, app);
    } else {
      triplet_step(in, app, other);
    }
  }
  return 0;
}
