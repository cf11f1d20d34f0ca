// Reserving the chosen printer: the spooler handle, the driver's record,
// what the driver can do, the device context; the handle's settings applied
// to the record and read back from it.

#include <algorithm>
#include <cstring>
#include <vector>

#include "print_calls.h"
#include "print_handle.h"
#include "services/statuses.h"
#include "win/spool.h"
#include "win/ui/gdi.h"
#include "zcl/memory.h"
#include "zrq/helpers.h"

namespace zrq::print {
namespace {

// Takes a printer from the names in the handle to an open spooler handle, a driver record and a
// device context, and gives all three up again. reserve opens, probes, creates the context, reads
// back and applies, in that order, because each step uses what earlier ones stored; a failure ends
// in unreserve. The record pDevMode is what they share: apply_settings writes the handle's fields
// into it, the driver answers in place, and read_back turns the answer into fields again.
// take_record joins that path with a caller's record, and reset runs the cycle anew, carrying over
// settings.
constexpr ZERR kNoPrinter = -29;        // no printer chosen, or it cannot be opened
constexpr ZERR kBadContext = -45;       // "Display context is corrupted"
constexpr ZERR kPrinterError = -129;    // "Printer error"
constexpr DWORD kTrialFields = DM_ORIENTATION | DM_PRINTQUALITY | DM_COLOR;  // 0xC01
// With this bit in dwfDpi, apply_settings converts nothing and keeps the print quality already in
// the record.
constexpr DWORD kOwnResolution = 0x1000;

// Without `out` a list query returns the number of entries, with it the entries are written. The
// driver is told no buffer size, so the caller must size the buffer from a count asked for first.
// A failure is -1, which is why counts are tested before use.
int capability(const ZVPrintHandle& print, WORD query, void* out = nullptr) {
  return os::DeviceCapabilitiesA(print.szDevice, print.szPort, query, static_cast<LPSTR>(out), nullptr);
}

// Writes a record to the driver, which answers with what it keeps.
ZERR write_record(ZVPrintHandle& print, DEVMODEA* record) {
  // The same buffer goes in and comes out, so the caller's values are overwritten with those the
  // driver settled on. No prompt flag is passed, so no dialog appears.
  const LONG answer =
      os::DocumentPropertiesA(0, print.hPrinter, print.szDevice, record, record, DM_IN_BUFFER | DM_OUT_BUFFER);
  return answer == IDOK ? ZERR_OK : kPrinterError;
}

// A copy of the printer's record for trying values on.
struct Trial {
  // Raw bytes rather than a DEVMODEA, because the driver's private data follows the public
  // structure and must travel with it.
  std::vector<BYTE> bytes;
  DEVMODEA* record() { return reinterpret_cast<DEVMODEA*>(bytes.data()); }
};

// Needs pDevMode and devModeSize from open_printer. `fields` names the members the driver is to
// heed, so a value set later in the copy counts only if its DM_ bit is included here.
Trial trial_record(const ZVPrintHandle& print, DWORD fields) {
  Trial t{std::vector<BYTE>(reinterpret_cast<const BYTE*>(print.pDevMode),
                            reinterpret_cast<const BYTE*>(print.pDevMode) + print.devModeSize)};
  DEVMODEA* r = t.record();
  r->dmFields = fields;
  r->dmPrintQuality = DMRES_HIGH;
  r->dmOrientation = DMORIENT_PORTRAIT;
  r->dmColor = print.bColor ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  return t;
}

// The resolution flag of an information context made with a trial record.
ZERR probe_own_resolution(ZVPrintHandle& print, DWORD* flags) {
  Trial t = trial_record(print, kTrialFields);
  t.record()->dmOrientation = (print.ufOrient & 0x1) ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  if (ZERR status = write_record(print, t.record())) return status;
  // An information context answers GetDeviceCaps without being able to draw. It is made from the
  // record as the driver answered it, not as it was sent.
  const HDC ic = os::CreateICA(print.szDriver, print.szDevice, print.szPort, t.record());
  if (ic == 0) return kBadContext;
  *flags = dpi_flag(os::GetDeviceCaps(ic, LOGPIXELSX));
  os::DeleteDC(ic);
  return ZERR_OK;
}

// Collects the resolutions that are equal on both axes. With 300x300, 600x600 and 1200x600 listed,
// the flags of 300 and 600 are combined and the third pair is passed over.
ZERR probe_resolutions(ZVPrintHandle& print) {
  const int count = capability(print, DC_ENUMRESOLUTIONS);
  DWORD flags = 0;
  if (count > 0) {
    // The driver writes two LONGs for each resolution, horizontal then vertical.
    std::vector<LONG> pairs(size_t(count) * 2);
    if (capability(print, DC_ENUMRESOLUTIONS, pairs.data()) == -1) return kPrinterError;
    for (int i = 0; i < count; ++i) {
      if (pairs[2 * i] == pairs[2 * i + 1]) flags |= dpi_flag(pairs[2 * i]);
    }
  }
  // Reached when the driver lists nothing, fails the count with -1, or lists only pairs that give
  // no flag.
  if (flags == 0) {
    if (ZERR status = probe_own_resolution(print, &flags)) return status;
  }
  print.dwfDpiCap = flags;
  return ZERR_OK;
}

// Combines the flags of a list of WORD codes; an empty list or a failed count gives 0, so no value
// passes as supported.
template <class Flag>
DWORD listed_flags(const ZVPrintHandle& print, WORD query, Flag flag_of) {
  const int count = capability(print, query);
  if (count <= 0) return 0;
  std::vector<WORD> codes(static_cast<size_t>(count));
  capability(print, query, codes.data());
  DWORD flags = 0;
  for (WORD code : codes) flags |= flag_of(code);
  return flags;
}

// Asks the driver by experiment: each duplex value is written to a trial record and counts as
// supported only if it comes back unchanged. Values 1, 2 and 3 become bits 0x1, 0x2 and 0x4, so a
// driver that keeps 1 and 3 but alters 2 yields 0x5.
ZERR probe_duplex(ZVPrintHandle& print) {
  print.ufDuplexCap = 0x1;
  if (capability(print, DC_DUPLEX) != 1) return ZERR_OK;
  for (SHORT duplex : {SHORT{1}, SHORT{2}, SHORT{3}}) {
    // A fresh copy each round, since the previous one now holds the driver's answer.
    Trial t = trial_record(print, kTrialFields | DM_DUPLEX);
    t.record()->dmDuplex = duplex;
    if (ZERR status = write_record(print, t.record())) return status;
    if (t.record()->dmDuplex == duplex) print.ufDuplexCap |= 1u << (duplex - 1);
  }
  return ZERR_OK;
}

// The query returns the degrees between portrait and landscape, with 0 for no landscape. Any other
// answer, including -1 for failure, ends the reservation.
ZERR probe_orientation(ZVPrintHandle& print) {
  switch (capability(print, DC_ORIENTATION)) {
    case 0:
      print.ufOrientCap = 0x1;
      return ZERR_OK;
    case 90:
      print.ufOrientCap = 0x1 | 0x2;
      return ZERR_OK;
    case 270:
      print.ufOrientCap = 0x1 | 0x4;
      return ZERR_OK;
    default:
      return ZERR_BAD_PARAM;
  }
}

ZERR probe(ZVPrintHandle& print) {
  if (ZERR status = probe_resolutions(print)) return status;
  print.dwfSizeCap = listed_flags(print, DC_PAPERS, paper_flag);
  print.ufSrcCap = listed_flags(print, DC_BINS, bin_flag);
  print.ufDstCap = 256;
  if (ZERR status = probe_duplex(print)) return status;
  if (ZERR status = probe_orientation(print)) return status;
  print.bColorCap = (capability(print, DC_FIELDS) & DM_COLOR) ? 1 : 0;
  print.bGrayCap = print.bColorCap;
  // Without the clamp a failed query, -1, would become 4294967295 copies. A maximum of 0 makes
  // `set` refuse every copy count.
  print.uCopiesMax = static_cast<DWORD>(std::max(capability(print, DC_COPIES), 0));
  // Comes after the driver's values are stored, because it replaces some of them.
  report_capabilities(print);
  // The trials touched only copies; this puts the printer's own record through the driver before
  // the device context is created from it.
  return write_record(print, print.pDevMode);
}

// The paper of flag dwfSize among the driver's papers, in tenths of a
// millimetre, as a unit clip record at the resolution in use.
ZERR paper_record(ZVPrintHandle& print) {
  const int count = capability(print, DC_PAPERS);
  if (count <= 0) return kPrinterError;
  std::vector<WORD> codes(static_cast<size_t>(count));
  std::vector<POINT> sizes(static_cast<size_t>(count));
  // The two lists are parallel, codes[i] and sizes[i] describing the same paper, so both must have
  // the expected length.
  if (capability(print, DC_PAPERS, codes.data()) != count || capability(print, DC_PAPERSIZE, sizes.data()) != count) {
    return kPrinterError;
  }
  for (int i = 0; i < count; ++i) {
    // A dwfSize of 0 matches no paper, even where a code's flag is 0 too.
    if (paper_flag(codes[i]) != print.dwfSize || print.dwfSize == 0) continue;
    LONG width = sizes[i].x, height = sizes[i].y;
    // Sizes are listed for portrait. A4 at 2100 by 2970 becomes 2970 by 2100 for either landscape
    // flag.
    if (print.ufOrient != 0x1) std::swap(width, height);
    LONG dpi = dpi_of_flag(print.dwfDpi);
    if (dpi <= 0) dpi = os::GetDeviceCaps(print.hPrintDC, LOGPIXELSX);
    const ZRQUnitRect source{2, 0, 0, width, height};
    ZRQUnitRect clip{};
    if (ZERR status = ZRQMakeUnitClip(&source, static_cast<DWORD>(dpi), static_cast<DWORD>(dpi), 2, &clip)) {
      return status;
    }
    static_assert(sizeof clip == sizeof print.ucPaperSize);
    std::memcpy(print.ucPaperSize, &clip, sizeof clip);
    return ZERR_OK;
  }
  return kPrinterError;
}

// The record knows one landscape value, so the capability found by probe_orientation decides which
// flag it means; that probe must have run. Landscape from a printer with capability 0x1 alone is
// ZERR_CORRUPT.
ZERR read_orientation(ZVPrintHandle& print, SHORT orientation) {
  if (orientation == DMORIENT_PORTRAIT) {
    print.ufOrient = 0x1;
  } else if (orientation == DMORIENT_LANDSCAPE && (print.ufOrientCap & 0x2)) {
    print.ufOrient = 0x2;
  } else if (orientation == DMORIENT_LANDSCAPE && (print.ufOrientCap & 0x4)) {
    // A printer that turns landscape pages the other way reads back as such.
    print.ufOrient = 0x4;
  } else {
    return ZERR_CORRUPT;
  }
  return ZERR_OK;
}

// Each resource is stored in the handle as soon as it is obtained, so that unreserve can release
// it if a later step fails.
ZERR open_printer(ZVPrintHandle& print) {
  if (!os::OpenPrinterA(print.szDevice, &print.hPrinter, nullptr)) {
    print.hPrinter = 0;
    return kNoPrinter;
  }
  // With mode 0 the call returns the bytes the record needs, private driver data included. A
  // negative failure result is caught by the size test below.
  const LONG size = os::DocumentPropertiesA(0, print.hPrinter, print.szDevice, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEA))) return kPrinterError;
  ZERR status = ZERR_OK;
  print.pDevMode = static_cast<DEVMODEA*>(ZCLAlloc(static_cast<DWORD>(size), ZCL_ALLOC_ZEROINIT, &status));
  if (print.pDevMode == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  print.devModeSize = static_cast<DWORD>(size);
  print.pDevMode->dmFields = 0;
  const LONG answer = os::DocumentPropertiesA(0, print.hPrinter, print.szDevice, print.pDevMode, nullptr, DM_OUT_BUFFER);
  return answer == IDOK ? ZERR_OK : kPrinterError;
}

ZERR reserve_steps(ZVPrintHandle& print) {
  if (ZERR status = open_printer(print)) return status;
  if (ZERR status = probe(print)) return status;
  print.hPrintDC = os::CreateDCA(print.szDriver, print.szDevice, print.szPort, print.pDevMode);
  if (print.hPrintDC == 0) return kBadContext;
  // Reading first fills the fields from the driver's record, so that applying does not push values
  // left from before the reservation.
  if (ZERR status = read_back(print)) return status;
  return apply_settings(print);
}

// The settings a reset carries over to the printer reserved again.
struct Kept {
  DWORD ufDuplex, dwfSize, dwfTray, dwfDpi, ufSrc, ufOrient, ufJogPos, uCopies, uTimeout;
  BOOL bGray, bColor;
};

Kept keep(const ZVPrintHandle& p) {
  return {p.ufDuplex, p.dwfSize, p.dwfTray, p.dwfDpi, p.ufSrc, p.ufOrient, p.ufJogPos, p.uCopies, p.uTimeout,
          p.bGray, p.bColor};
}

// A kept value that the printer reserved again can do.
void restore(ZVPrintHandle& p, const Kept& k) {
  // Every bit of the value must be in the capability, and 0 is refused. With capability 0x3, 0x2
  // passes and 0x4 fails; a refused value leaves what read_back stored.
  auto within = [](DWORD value, DWORD cap) { return value != 0 && (value & ~cap) == 0; };
  if (within(k.ufDuplex, p.ufDuplexCap)) p.ufDuplex = k.ufDuplex;
  if (within(k.dwfSize, p.dwfSizeCap)) p.dwfSize = k.dwfSize;
  if (within(k.dwfDpi, p.dwfDpiCap)) p.dwfDpi = k.dwfDpi;
  if (within(k.ufSrc, p.ufSrcCap)) p.ufSrc = k.ufSrc;
  if (within(k.ufOrient, p.ufOrientCap)) p.ufOrient = k.ufOrient;
  if (k.uCopies >= 1 && k.uCopies <= p.uCopiesMax) p.uCopies = k.uCopies;
  // Off can be carried over to any printer; on needs the capability.
  if (!k.bColor || p.bColorCap) p.bColor = k.bColor;
  if (!k.bGray || p.bGrayCap) p.bGray = k.bGray;
  p.dwfTray = k.dwfTray;
  p.ufJogPos = k.ufJogPos;
  p.uTimeout = k.uTimeout;
}

}  // namespace

// The order matters: paper_record uses dwfDpi, dwfSize and ufOrient, so these are set before it is
// called.
ZERR read_back(ZVPrintHandle& print) {
  if (print.hPrintDC == 0) return kBadContext;
  const DEVMODEA& r = *print.pDevMode;
  // A positive print quality is a number of dots per inch; negative ones are grades such as
  // DMRES_HIGH, for which the context is asked instead.
  print.dwfDpi = r.dmPrintQuality > 0 ? dpi_flag(r.dmPrintQuality) : dpi_flag(os::GetDeviceCaps(print.hPrintDC, LOGPIXELSX));
  if (r.dmColor != 0 && r.dmColor != DMCOLOR_MONOCHROME && r.dmColor != DMCOLOR_COLOR) return ZERR_BAD_PARAM;
  print.bColor = r.dmColor == DMCOLOR_COLOR;
  print.dwfSize = paper_flag(r.dmPaperSize);
  print.ufSrc = bin_flag(r.dmDefaultSource);
  print.ufDst = 256;
  if (ZERR status = duplex_flag(r.dmDuplex, &print.ufDuplex)) return status;
  if (ZERR status = read_orientation(print, r.dmOrientation)) return status;
  print.uCopies = static_cast<DWORD>(std::max<SHORT>(r.dmCopies, 0));
  if (ZERR status = paper_record(print)) return status;
  const LONG x = os::GetDeviceCaps(print.hPrintDC, PHYSICALOFFSETX);
  const LONG y = os::GetDeviceCaps(print.hPrintDC, PHYSICALOFFSETY);
  print.rcPrintable[0] = x;
  print.rcPrintable[1] = y;
  // The right and bottom margins are taken to equal the left and top ones: width 5100 with offset
  // 100 gives edges 100 and 5000.
  print.rcPrintable[2] = os::GetDeviceCaps(print.hPrintDC, PHYSICALWIDTH) - x;
  print.rcPrintable[3] = os::GetDeviceCaps(print.hPrintDC, PHYSICALHEIGHT) - y;
  report_settings(print);
  return ZERR_OK;
}

// Afterwards the fields hold what the driver kept, which can differ from what was asked.
ZERR apply_settings(ZVPrintHandle& print) {
  if (!print.bReserved) return kZrqNotReserved;
  // A device context cannot be reset between the start and end of a page.
  if (print.bPageStarted) return kZrqSequencing;
  DEVMODEA& r = *print.pDevMode;
  // Assigned, not added to, so bits from the driver's last answer do not linger. The driver heeds
  // a member only if its bit is set.
  r.dmFields = DM_COLOR;
  r.dmColor = print.bColor ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  r.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  if (print.dwfDpi & kOwnResolution) {
    if (r.dmPrintQuality != 0 && r.dmYResolution == 0) r.dmYResolution = r.dmPrintQuality;
  } else {
    const LONG dpi = dpi_of_flag(print.dwfDpi);
    if (dpi <= 0) return ZERR_BAD_PARAM;
    r.dmPrintQuality = r.dmYResolution = static_cast<SHORT>(dpi);
  }
  r.dmFields |= DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_DUPLEX | DM_ORIENTATION | DM_COPIES;
  r.dmPaperSize = static_cast<SHORT>(paper_of_flag(print.dwfSize));
  r.dmDefaultSource = static_cast<SHORT>(bin_of_flag(print.ufSrc, r.dmDefaultSource, capability(print, DC_BINS) >= 2));
  r.dmDuplex = static_cast<SHORT>(duplex_of_flag(print.ufDuplex, r.dmDuplex));
  r.dmOrientation = (print.ufOrient & 0x1) ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  // dmCopies is a signed 16-bit number; 40000 would turn into -25536 without the limit.
  r.dmCopies = static_cast<SHORT>(std::min<DWORD>(print.uCopies, 0x7FFF));
  if (ZERR status = write_record(print, print.pDevMode)) return status;
  if (print.hPrintDC == 0) return kBadContext;
  if (os::ResetDCA(print.hPrintDC, print.pDevMode) == 0) return kBadContext;
  return read_back(print);
}

ZERR take_record(ZVPrintHandle& print, const BYTE* block, SIZE_T blockSize) {
  DEVMODEA header{};
  // dmSize and dmDriverExtra lie before dmFields, so a block this long holds both lengths read
  // below.
  if (blockSize < offsetof(DEVMODEA, dmFields)) return ZERR_BAD_PARAM;
  std::memcpy(&header, block, std::min<SIZE_T>(blockSize, sizeof header));
  // The record must lie within the block and within what the driver keeps.
  const SIZE_T claimed = SIZE_T{header.dmSize} + header.dmDriverExtra;
  // A dmSize of 148 with 100 extra bytes claims 248, so a block of 240 is refused. The limit by
  // devModeSize also keeps the copy below within its buffer.
  if (header.dmSize < offsetof(DEVMODEA, dmFormName) || header.dmSize > sizeof(DEVMODEA) || claimed > blockSize ||
      claimed > print.devModeSize) {
    return ZERR_BAD_PARAM;
  }
  // It names the reserved printer (its name is cut to 31 characters).
  char name[CCHDEVICENAME + 1] = {};
  std::memcpy(name, header.dmDeviceName, CCHDEVICENAME);
  if (::strncasecmp(name, print.szDevice, CCHDEVICENAME - 1) != 0) return ZERR_BAD_PARAM;
  // Zero-filled to the driver's full record size, so the driver does not read beyond a shorter
  // record.
  std::vector<BYTE> copy(print.devModeSize, 0);
  std::memcpy(copy.data(), block, claimed);
  const LONG answer = os::DocumentPropertiesA(0, print.hPrinter, print.szDevice, print.pDevMode,
                                          reinterpret_cast<DEVMODEA*>(copy.data()), DM_IN_BUFFER | DM_OUT_BUFFER);
  if (answer != IDOK) return kPrinterError;
  if (os::ResetDCA(print.hPrintDC, print.pDevMode) == 0) return kBadContext;
  return read_back(print);
}

ZERR reserve(ZVPrintHandle& print) {
  // Set before the steps, because apply_settings refuses a handle that is not reserved; unreserve
  // clears it again on failure. The handle must hold no resources yet, since the steps overwrite
  // them.
  print.bReserved = TRUE;
  ZERR status = reserve_steps(print);
  if (status != ZERR_OK) unreserve(print);
  return status;
}

// Works from any stage of a reservation, as each resource is tested before release and cleared
// after it. A running document is aborted while its context still exists.
void unreserve(ZVPrintHandle& print) {
  if (print.hPrintDC != 0) {
    if (print.bBusy) os::AbortDoc(print.hPrintDC);
    os::DeleteDC(print.hPrintDC);
    print.hPrintDC = 0;
  }
  print.bBusy = FALSE;
  print.bPageStarted = FALSE;
  if (print.hPrinter != 0) os::ClosePrinter(print.hPrinter);
  print.hPrinter = 0;
  if (print.pDevMode != nullptr) ZCLFree(print.pDevMode);
  print.pDevMode = nullptr;
  print.devModeSize = 0;
  print.bReserved = FALSE;
}

ZERR reset(ZVPrintHandle& print) {
  if (print.bBusy) return kZrqSequencing;
  // Nothing to redo: a changed printer name takes effect at the next reserve.
  if (!print.bReserved) return ZERR_OK;
  // Copied now because read_back, inside reserve, overwrites these fields.
  const Kept kept = keep(print);
  unreserve(print);
  if (ZERR status = reserve(print)) return status;
  restore(print, kept);
  ZERR status = apply_settings(print);
  if (status != ZERR_OK) unreserve(print);
  return status;
}

}  // namespace zrq::print
