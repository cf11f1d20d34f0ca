// Training the forms from their files and recognising the current page.

#include <cstring>
#include <new>

#include "form_features.h"
#include "instance.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "match.h"
#include "module_wide.h"
#include "stgfilter.h"
#include "win/time.h"

namespace frm {
namespace {

// Learns the features of the listed forms from their image files and scores the current page
// against them. FrmProcessPage decides by the page's side whether FrmRecognize runs; that one
// trains the slots still without a record, builds the form set when there is none, fetches the
// page as run-transition lines and hands both to FrmMatchPage. Training has to come before the
// set, because FrmBuildFormSet refuses a slot whose features are null. The records, the set and
// hID live in FrmInstance and outlast the call, so a later page can skip the file work.
constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;  // 3

// The slot's zone: the low 16 bits of its values.
FrmZone zone_of(const FrmInstance& self, DWORD slot) {
  return {static_cast<uint16_t>(self.dwFormZoneTop[slot]), static_cast<uint16_t>(self.dwFormZoneLeft[slot]),
          static_cast<uint16_t>(self.dwFormZoneWidth[slot]), static_cast<uint16_t>(self.dwFormZoneHeight[slot])};
}

// A record of the features of the form held by `file`.
ZERR extract(ImageDesc file, FrmZone zone, FrmFeatures*& out) {
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  if (ZERR status = IPLStorageGetImage(file, &memory, &image, ZGCOMPREE, 0)) return status;
  RunLines lines;
  // From here a failure travels in status instead of returning, so the image opened above is still
  // closed. The lines point into that image, which is why the extraction comes before the close.
  ZERR status = run_lines_of(image, lines);
  FrmFeatures* record = nullptr;
  if (status == ZERR_OK) {
    record = FrmNewFeatures();
    if (record == nullptr) status = ZERR_NO_MEMORY;
  }
  if (status == ZERR_OK) status = FrmExtractFeatures(*record, lines, zone);
  // The in-memory copy is the module's own; the file's descriptor is the
  // caller's.
  if (memory != file) STG_ImageClose(FrmSession(), memory);
  if (status != ZERR_OK) {
    if (record != nullptr) FrmFreeFeatures(record);
    return status;
  }
  out = record;
  return ZERR_OK;
}

}  // namespace

ZERR FrmTrainForm(FrmInstance& self, DWORD slot) {
  if (slot >= kSlots) return ZERR_BAD_INDEX;
  const char* name = self.szFormFileName[slot];
  // A name must end within its slot; nothing past the slot is read.
  if (name[0] == '\0' || std::memchr(name, 0, kNameSize) == nullptr) return ZERR_BAD_FILE_SPEC;
  if (slot >= self.uFormListCount) return ZERR_BAD_INDEX;
  DWORD pages = 0;
  DocDesc document = 0;
  ImageDesc file = 0;
  const ZVStorageHandle session = FrmSession();
  if (ZERR status = STG_DocAsImageOpen(session, name, self.uFormPageNumber[slot], &pages, &document, &file)) {
    return status;
  }
  // Stored before the extraction, so the count is kept even when that fails.
  self.uFormPageCount[slot] = pages;
  FrmFeatures* record = nullptr;
  const ZERR status = extract(file, zone_of(self, slot), record);
  STG_DocAsImageClose(session, document, file);
  if (status != ZERR_OK) return status;
  // The old record goes only once its replacement exists, so a failed retraining leaves the old
  // features in place.
  if (self.features[slot] != nullptr) FrmFreeFeatures(self.features[slot]);
  self.features[slot] = record;
  return ZERR_OK;
}

ZERR FrmTrainMissing(FrmInstance& self) {
  for (DWORD slot = 0; slot < self.uFormListCount && slot < kSlots; ++slot) {
    if (self.features[slot] != nullptr) continue;
    if (ZERR status = FrmTrainForm(self, slot)) return status;
  }
  return ZERR_OK;
}

ZERR FrmBuildFormSet(FrmInstance& self) {
  if (self.formSet != nullptr) return ZERR_OK;
  FrmFormSet* set = FrmNewFormSet();
  if (set == nullptr) return ZERR_NO_MEMORY;
  for (DWORD slot = 0; slot < self.uFormListCount && slot < kSlots; ++slot) {
    // A partly filled set is freed and not stored, so after a failure formSet is still null and
    // the next call starts afresh.
    ZERR status = self.features[slot] == nullptr ? ZERR_CORRUPT : FrmAddToSet(*set, *self.features[slot], slot);
    if (status != ZERR_OK) {
      FrmFreeFormSet(set);
      return status;
    }
  }
  self.formSet = set;
  return ZERR_OK;
}

namespace {

// A page that is not bitonal: every form's results 0.
void zero_results(FrmInstance& self) {
  for (DWORD slot = 0; slot < self.uFormListCount && slot < kSlots; ++slot) {
    self.uFormConfidence[slot] = 0;
    self.nHorzRegister[slot] = 0;
    self.nVertRegister[slot] = 0;
    self.nHorzRegisterErr[slot] = 0;
    self.nVertRegisterErr[slot] = 0;
  }
  // Ranks map to slots in list order: 3 candidates give 0, 1, 2.
  for (DWORD k = 0; k < self.uNumReturnCandidates && k < kSlots; ++k) self.uResultIndeces[k] = k;
}

}  // namespace

ZERR FrmRecognize(FrmInstance& self) {
  if (ZERR status = FrmTrainMissing(self)) return status;
  if (self.uFormListCount == 0) return ZERR_OK;
  if (ZERR status = FrmBuildFormSet(self)) return status;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  const ZERR got = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPREE, kBitonalInMemory);
  if (got == ZERR_BAD_BITS || got == ZERR_BAD_SAMPLES) {
    zero_results(self);
    return ZERR_OK;
  }
  if (got != ZERR_OK) return got;
  // The fetch carries the delete-source flag, so the returned descriptor replaces hID before a
  // later failure can return.
  self.hID = memory;
  RunLines page;
  if (ZERR status = run_lines_of(image, page)) return status;
  const DWORD start = timeGetTime();
  const ZERR status = FrmMatchPage(*self.formSet, page, self);
  // Milliseconds of the matching alone; the unsigned difference stays right when the timer wraps.
  // A failed match keeps the previous time.
  if (status == ZERR_OK) self.dwExecuteTime = timeGetTime() - start;
  return status;
}

ZERR FrmProcessPage(FrmInstance& self) {
  ZERR status = ZERR_OK;
  const DWORD front = GetImageAttr(self.hID, kSideAttribute, &status);
  if (status != ZERR_OK) return status;
  // Nonzero means front, 0 back. A side that is switched off answers ZERR_OK and leaves hID and
  // the results untouched.
  if ((front != 0 ? self.bEnable : self.bEnableBack) == 0) return ZERR_OK;
  return FrmRecognize(self);
}

}  // namespace frm
