// The form slots: insertion, removal and what moves with a form.

#include <cstring>

#include "form_features.h"
#include "instance.h"

namespace frm {

// Keeps the listed forms packed in slots 0 to uFormListCount - 1 while forms are inserted and
// removed. Positions given by callers count from 1, slots from 0. Moving a form copies its
// settings, results and the pointer to its feature record, so each move ends by clearing the slot
// left behind. The form set was built with slot numbers, so a change to the list discards it and
// the next recognition builds it again.
void FrmDiscardFormSet(FrmInstance& self) {
  FrmFreeFormSet(self.formSet);
  self.formSet = nullptr;
}

ZERR FrmForgetFeatures(FrmInstance& self, DWORD slot) {
  if (slot >= kSlots) return ZERR_OK;
  if (self.features[slot] != nullptr) {
    // When freeing fails, both the pointer and the form set are kept. On success the null pointer
    // makes FrmTrainMissing train the slot again.
    if (ZERR status = FrmFreeFeatures(self.features[slot])) return status;
    self.features[slot] = nullptr;
  }
  FrmDiscardFormSet(self);
  return ZERR_OK;
}

ZERR FrmClearSlot(FrmInstance& self, DWORD slot) {
  if (slot >= kSlots) return ZERR_BAD_VALUE;
  // Only the pointer is dropped, so the record must already be freed or moved to another slot.
  self.features[slot] = nullptr;
  self.szFormFileName[slot][0] = '\0';
  self.bFormZoneEnabled[slot] = 0;
  self.dwFormZoneTop[slot] = 0;
  self.dwFormZoneLeft[slot] = 0;
  self.dwFormZoneWidth[slot] = 0;
  self.dwFormZoneHeight[slot] = 0;
  // This and the values below match the defaults in the settings table.
  self.ufFormZoneUnit[slot] = 4;
  self.uFormPageNumber[slot] = 1;
  self.uFormPageCount[slot] = 1;
  self.dwFormTag[slot] = 0;
  return ZERR_OK;
}

ZERR FrmCopySlot(FrmInstance& self, DWORD to, DWORD from) {
  if (to == from || to >= kSlots || from >= kSlots) return ZERR_BAD_VALUE;
  self.uFormConfidence[to] = self.uFormConfidence[from];
  self.nHorzRegister[to] = self.nHorzRegister[from];
  self.nVertRegister[to] = self.nVertRegister[from];
  self.nHorzRegisterErr[to] = self.nHorzRegisterErr[from];
  self.nVertRegisterErr[to] = self.nVertRegisterErr[from];
  self.bFormZoneEnabled[to] = self.bFormZoneEnabled[from];
  self.dwFormZoneTop[to] = self.dwFormZoneTop[from];
  self.dwFormZoneLeft[to] = self.dwFormZoneLeft[from];
  self.dwFormZoneWidth[to] = self.dwFormZoneWidth[from];
  self.dwFormZoneHeight[to] = self.dwFormZoneHeight[from];
  self.ufFormZoneUnit[to] = self.ufFormZoneUnit[from];
  self.dwFormTag[to] = self.dwFormTag[from];
  // Both slots now point to one record; the caller must overwrite or clear the source so that it
  // is not freed twice.
  self.features[to] = self.features[from];
  self.uFormPageNumber[to] = self.uFormPageNumber[from];
  self.uFormPageCount[to] = self.uFormPageCount[from];
  std::memcpy(self.szFormFileName[to], self.szFormFileName[from], kNameSize - 1);
  self.szFormFileName[to][kNameSize - 1] = '\0';
  return ZERR_OK;
}

ZERR FrmInsertForm(FrmInstance& self, DWORD position) {
  const DWORD count = self.uFormListCount;
  if (position == 0 || position > count + 1) return ZERR_BAD_INDEX;
  if (count >= kSlots) return ZERR_BAD_PARAM;
  // Runs from the top down so that no form is overwritten before it has moved. With 3 forms and
  // position 2, slot 2 goes to 3, 1 to 2, and slot 1 is cleared.
  for (DWORD slot = count; slot > position - 1; --slot) {
    if (ZERR status = FrmCopySlot(self, slot, slot - 1)) return status;
  }
  self.uFormListCount = count + 1;
  FrmClearSlot(self, position - 1);
  FrmDiscardFormSet(self);
  return ZERR_OK;
}

ZERR FrmRemoveForm(FrmInstance& self, DWORD position) {
  const DWORD count = self.uFormListCount;
  if (position == 0 || position > count || count > kSlots) return ZERR_BAD_INDEX;
  const DWORD removed = position - 1;
  // Freed first, because the shift below overwrites the pointer.
  if (self.features[removed] != nullptr) {
    if (ZERR status = FrmFreeFeatures(self.features[removed])) return status;
    self.features[removed] = nullptr;
  }
  // With 4 forms and position 2, slot 2 goes to 1, 3 to 2, and slot 3 is cleared.
  for (DWORD slot = removed; slot + 1 < count; ++slot) {
    if (ZERR status = FrmCopySlot(self, slot, slot + 1)) return status;
  }
  self.uFormListCount = count - 1;
  FrmClearSlot(self, count - 1);
  FrmDiscardFormSet(self);
  return ZERR_OK;
}

ZERR FrmRemoveAll(FrmInstance& self) {
  while (self.uFormListCount > 0) {
    // Taking the last form each time means nothing has to shift.
    if (ZERR status = FrmRemoveForm(self, self.uFormListCount)) return status;
  }
  FrmDiscardFormSet(self);
  return ZERR_OK;
}

}  // namespace frm
