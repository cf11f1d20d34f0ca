// The library's exports: version, open, close and the sending of one
// command.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "acb/trnaspi.h"
#include "pass_through.h"
#include "win/handles.h"
#include "zerr.h"

namespace trnaspi {
namespace {

// A command sent here passes from the caller's request into a host-side work record, on to the
// board, and back as data and sense. The board is opened and closed within each send, while the
// target id and the scan_due flag persist in the shared state. Open, close and send hold that
// state's mutex for their whole run, so no send can see a search half done.
constexpr size_t kEngineChars = 8;
constexpr size_t kLeastDataArea = 2048;

// An engine name goes into a script line: at most 8 characters, none of
// them a blank or a control character.
bool sound_engine(const std::string& engine) {
  // "ENGINE 1" has the permitted 8 characters but fails on its blank. The cast matters because
  // isgraph is undefined for negative char values.
  return !engine.empty() && engine.size() <= kEngineChars &&
         std::all_of(engine.begin(), engine.end(), [](char c) { return std::isgraph(static_cast<unsigned char>(c)); });
}

// If both flags are set, the direction to the host wins.
uint16_t direction_of(BYTE flags) {
  if (flags & TRNASPI_DATA_TO_HOST) return kToHost;
  if (flags & TRNASPI_DATA_TO_DEVICE) return kToDevice;
  return kNoData;
}

// The caller's request checked and copied into a work record.
LONG work_from(const TrnAspiRequest& request, BYTE** data, WorkRecord* work) {
  // These limits must be checked first: the code below narrows dataLength to 16 bits and uses
  // cdbLength as the size of a copy into a fixed array.
  if (request.dataLength > TRNASPI_MOST_DATA || request.cdbLength == 0 || request.cdbLength > TRNASPI_MOST_CDB)
    return TRNASPI_ERR_BAD_PARAM;
  *data = nullptr;
  // A command without data needs no pointer; *data then stays null, and send copies nothing
  // through it.
  if (request.dataLength != 0) {
    *data = static_cast<BYTE*>(zwin_handle_resolve(request.data, ZWIN_KIND_POINTER));
    if (*data == nullptr) return TRNASPI_ERR_BAD_POINTER;
  }
  work->direction = direction_of(request.flags);
  work->senseLength = request.senseLength;
  work->dataLength = static_cast<uint16_t>(request.dataLength);
  work->cdbLength = request.cdbLength;
  std::memcpy(work->cdb, request.cdb, request.cdbLength);
  // A 10-byte transfer still gets a 2048-byte area. The zero fill shows up in the caller's buffer
  // wherever a read to the host brought nothing.
  work->data.assign(std::max<size_t>(work->dataLength, kLeastDataArea), 0);
  if (work->direction == kToDevice && work->dataLength != 0) std::memcpy(work->data.data(), *data, work->dataLength);
  return 0;
}

LONG send(const std::string& engine, TrnAspiRequest* request) {
  WorkRecord work;
  BYTE* data = nullptr;
  if (LONG status = work_from(*request, &data, &work)) return status;
  DWORD board = 0;
  if (AcbStatus status = AcbOpen(engine.c_str(), &board)) return static_cast<LONG>(status);
  LONG status = 0;
  // A successful search clears scan_due and stores the id that carry is given next. A failed one
  // skips carry and leaves the flag set, so the next send searches again.
  if (pass_through().scan_due) status = find_target(board);
  if (status == 0) status = carry(board, &work, pass_through().target);
  AcbClose(board);
  // This copy does not depend on the status: if the second part of a split read fails, the caller
  // gets the first part followed by zeros.
  if (work.direction == kToHost && work.dataLength != 0) std::memcpy(data, work.data.data(), work.dataLength);
  std::memcpy(request->sense, work.sense, std::min<size_t>(work.senseLength, TRNASPI_SENSE_ROOM));
  return status;
}

}  // namespace
}  // namespace trnaspi

using trnaspi::pass_through;

ZEXPORT const DWORD nTrnAspiVersion = TRNASPI_VERSION;

ZEXPORT DWORD WINAPI TrnAspiGetVersion(void) { return TRNASPI_VERSION; }

ZEXPORT LONG WINAPI TrnAspiPTOpen(LPCSTR engine) {
  std::lock_guard<std::mutex> lock(pass_through().mutex);
  const std::string name = trnaspi::engine_of(engine);
  if (!trnaspi::sound_engine(name)) return TRNASPI_ERR_BAD_PARAM;
  return trnaspi::open_or_close(name, true);
}

ZEXPORT LONG WINAPI TrnAspiPTClose(LPCSTR engine) {
  std::lock_guard<std::mutex> lock(pass_through().mutex);
  const std::string name = trnaspi::engine_of(engine);
  if (!trnaspi::sound_engine(name)) return TRNASPI_ERR_BAD_PARAM;
  return trnaspi::open_or_close(name, false);
}

ZEXPORT LONG WINAPI TrnAspiPTSendCmd(LPCSTR engine, TrnAspiRequest* request) {
  if (request == nullptr) return ZERR_NULL;
  std::lock_guard<std::mutex> lock(pass_through().mutex);
  const std::string name = trnaspi::engine_of(engine);
  if (!trnaspi::sound_engine(name)) return TRNASPI_ERR_BAD_PARAM;
  return trnaspi::send(name, request);
}
