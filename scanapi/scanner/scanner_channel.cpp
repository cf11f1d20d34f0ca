// The scanner command channel and ZVSpecial, which sends the caller's chain
// of commands (bufCustomCmd) and keeps the answers (bufCustomRes).

#include "scanner_channel.h"

#include <cstring>

#include "binding/command_blocks.h"
#include "session/session_roads.h"
#include "zcl/exception.h"
#include "zrq/helpers.h"
#include "zrq/scanner.h"

namespace zrq::scanner {
namespace {

// Layout of the request: the device word at 0, the command from byte 4, its length word at 84.
// With kCommandRoom at 80 the longest command ends exactly where the length word begins.
constexpr size_t kRequestBytes = 88;
constexpr size_t kAnswerBytes = 84;

// How a scanner type frames its commands: bytes dropped from the front, the
// shortest command, the answer bytes taken back.
struct Framing {
  DWORD dropped;
  DWORD shortest;
  DWORD answer;
};

bool framing_of(WORD type, Framing* framing) {
  switch (type) {
    case 0: *framing = {0, 0, 4}; return true;
    // With kFrame set, a 5-byte command goes out as its last 4 bytes, and one answer byte is taken
    // back.
    case 1: *framing = {1, 2, 1}; return true;
    case 3:
    case 4: *framing = {0, 0, 0}; return true;
    case 6: *framing = {0, 0, 1}; return true;
    default: return false;
  }
}

}  // namespace

ZERR command(ZVSession& session, const BYTE* bytes, DWORD length, BYTE* answer, DWORD answerRoom, DWORD flags,
             DWORD device, DWORD* answerLength) {
  if (ZERR status = roads::scanner_open_check(session)) return status;
  if (answerLength != nullptr) *answerLength = 0;
  Framing framing{0, 0, 0};
  if (!framing_of(session.srGet.type, &framing)) return kUnknownScannerType;
  // The length is checked before framing, and a command that is too short gets the same status as
  // one too long. The minimum of 2 for type 1 leaves at least one byte after the drop, so length -
  // skip cannot wrap below 0.
  if (length > kCommandRoom || length < framing.shortest) return kCommandTooLong;
  BYTE request[kRequestBytes] = {};
  const WORD deviceWord = static_cast<WORD>(device);
  std::memcpy(request, &deviceWord, 2);
  const DWORD skip = (flags & kFrame) != 0 ? framing.dropped : 0;
  const WORD sent = static_cast<WORD>(length - skip);
  std::memcpy(request + 4, bytes + skip, sent);
  std::memcpy(request + 84, &sent, 2);
  BYTE reply[kAnswerBytes] = {};
  if (ZERR status = ZRQStatusXlate(acb::AcbPcbCmd152(session.board[0].hdl, request, reply), 0)) return status;
  if ((flags & kTakeAnswer) == 0) return ZERR_OK;
  // By now the scanner has had the command; this failure only means that the answer was not
  // copied, and *answerLength stays 0.
  if (framing.answer > answerRoom) return kAnswerTooLong;
  if (framing.answer > 0) std::memcpy(answer, reply, framing.answer);
  if (answerLength != nullptr) *answerLength = framing.answer;
  return ZERR_OK;
}

// The first byte of a record is its length and counts itself: for 3,a,b,2,c,0 the position moves
// 0, 3, 5 and *count becomes 5, without the closing 0.
ZERR chain_length(const BYTE* chain, DWORD size, DWORD* count) {
  DWORD at = 0;
  while (at < size && chain[at] != 0) at += chain[at];
  // A last record whose length points past the buffer ends up here as well, so an accepted chain
  // has all its records within size.
  if (at >= size) return kChainOverflow;
  *count = at;
  return ZERR_OK;
}

namespace {

// Sends each record of the chain and lays their answers one after another.
ZERR send_chain(ZVSession& session, const BYTE* chain, DWORD count, BYTE* answers, DWORD room, DWORD device) {
  DWORD at = 0, filled = 0;
  while (at < count && chain[at] != 0 && filled < room) {
    const DWORD length = chain[at];
    BYTE answer[kCommandRoom] = {};
    DWORD answered = 0;
    // The record is passed with its length byte in front. Type 1 drops that byte through kFrame;
    // the other types send it along.
    if (ZERR status = command(session, chain + at, length, answer, sizeof answer, kFrame | kTakeAnswer, device,
                              &answered)) {
      return status;
    }
    if (filled + answered > room) return kChainOverflow;
    std::memcpy(answers + filled, answer, answered);
    filled += answered;
    at += length;
  }
  return ZERR_OK;
}

ZERR special(HANDLE token) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  DWORD count = 0;
  // The whole chain is measured before anything is sent, so a chain without its end sends no
  // command at all.
  if (ZERR status = chain_length(session->bufCustomCmd, sizeof session->bufCustomCmd, &count)) return status;
  BYTE answers[sizeof session->bufCustomRes] = {};
  if (count != 0) {
    if (ZERR status = send_chain(*session, session->bufCustomCmd, count, answers, sizeof answers,
                                 session->uCustomCmdDevice)) {
      return status;
    }
  }
  // Answers reach the session only after every step has succeeded; a failure leaves the earlier
  // bufCustomRes as it was. The full buffer is copied, so bytes behind the last answer become 0,
  // and an empty chain clears it all.
  std::memcpy(session->bufCustomRes, answers, sizeof answers);
  return ZERR_OK;
}

}  // namespace
}  // namespace zrq::scanner

ZRQAPI ZERR WINAPI ZVSpecial(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scanner::special(session); });
}
