#pragma once
// The image store: the page-output task's messages of one page turned into
// a new in-memory image descriptor in hID, one state per step.

#include "module/instance.h"
#include "zrq/state_registry.h"

namespace trn {

// States of the store.
enum StoreState : LONG {
  kBeginPage = 1,
  kPollPage = 2,
  kPageHeader = 3,
  kPageData = 4,
  kEndPage = 5,
  kPageDone = 7,
};

struct TrnImageStore {
  char tag[4];  // ".iss"
  ZRQStateRegistry* machine;
  BOOL bFirstMessage;
  BOOL side;
  DWORD timeoutSeconds;
  DWORD page;  // the page's ImageDesc, 0 until its first poll
  BOOL bLastPiece;
  DWORD bytesPerLine;
  DWORD startTick;
  LONG lastState;  // the state the latest step ran
};

// TrnImageStoreStep: one state; *complete is 1 after the step that ran
// state 7. The store is created on first use.
ZERR image_store_step(TrnInstance& self, BOOL* complete);
void image_store_destroy(TrnInstance& self);

// TrnReadPageRecord: one message of a page-output task (type 5 or 6) into
// its reader; *last set when the piece read ends the page.
ZERR read_page_record(TrnInstance& self, int type, DWORD mode, BOOL* last);
// The page's skew into nWrenRotateAngleDetectedDeg and nWrenSkewRaw.
void take_page_skew(TrnInstance& self, SHORT skew);

}  // namespace trn
