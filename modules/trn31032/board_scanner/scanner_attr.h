#pragma once
// Scanner attributes: board command 158 on a scanner handle, its statuses
// translated, paper out and jam handed back apart.

#include "win/types.h"
#include "zerr.h"

namespace trn {

// Attribute classes.
enum AttrClass : WORD {
  kAttrValue = 1,
  kAttrStatus = 2,
  kAttrCapability = 3,
  kAttrSet = 5,
  kAttrCommit = 6,
  kAttrOpenMaster = 7,
  kAttrOpenSlave = 8,
  kAttrClose = 9,
  kAttrData = 18,
};

// TrnScnAttr: the three answer values into out1 to out3 (each may be null).
// A failing board command gives its translated status; else the scanner's
// status with its key, translated. Paper out (-37) and jam (-38) go to
// `paper` (0 otherwise) and the call succeeds.
ZERR scn_attr(DWORD board, DWORD handle, WORD cls, WORD item, DWORD value, DWORD* out1, WORD* out2, DWORD* out3,
              ZERR* paper);
// TrnScnAttrAll: the same with the answer's status and key copied to pair.
ZERR scn_attr_all(DWORD board, DWORD handle, WORD cls, WORD item, DWORD value, DWORD* out1, WORD* out2, DWORD* out3,
                  ZERR* paper, DWORD pair[2]);
// TrnScnAttrString: a block through board memory: class 5 writes `buffer`
// there and sets the item to its address; class 18 sets the item to the
// address and reads `size` bytes back (a text whose first byte is 0x80 or
// above reads as empty). The board memory goes back in every case. Another
// class or a null buffer: the translation of 0x30031003.
ZERR scn_attr_string(DWORD board, DWORD handle, WORD cls, WORD item, BYTE* buffer, DWORD size);

}  // namespace trn
