#pragma once
// The message handlers of the entry, found in one table by message code.

#include "isis/pixdrv.h"
#include "zvr_scan.h"

namespace zvrscan {

struct Call {
  DWORD_PTR instance;
  BYTE* block;       // null when the instance does not resolve
  ZvrScan* driver;   // null without a driver object
  DWORD message;     // the whole message argument
  DWORD_PTR value;
  DWORD_PTR pointer;
  PixLink own;       // this instance's own link
  LONG soFar = 0;    // the result as far as the handler got
};

// A handler's answer: a driver code to encode, or a result to return as it is.
struct Outcome {
  LONG value;
  bool raw;
};
inline Outcome code(SHORT c) { return {c, false}; }
inline Outcome raw(LONG r) { return {r, true}; }

enum HandlerNeeds : BYTE {
  kAny = 0,
  kDriver = 1,   // answers 0 without a driver object
  kSession = 2,  // answers -4400 while the module's session is not open
  kInstance = 4, // calls its own link: an instance that does not resolve is a bad handle
};

struct Handler {
  DWORD code;
  BYTE needs;
  Outcome (*run)(Call&);
};

// The handler of a message code, null when none takes it.
const Handler* find_handler(DWORD code);
// Runs the message's handler as its needs allow.
Outcome dispatch(Call& call);

}  // namespace zvrscan
