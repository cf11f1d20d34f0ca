#pragma once
// A storage filter for the dispatcher's tests: it records every message it
// gets, answers with statuses a test scripts, keeps the attributes a test
// wants it to keep itself, and stores data bytes in strips. Everything else
// goes to DefStorageProc, as a real filter's would.

#include <cstdint>
#include <map>
#include <vector>

#include "filterhub.h"

namespace fhtest {

struct Message {
  void* data;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  ZERR status_in;
  bool status_pointer;
};

// The private data of a test filter descriptor.
struct Private {
  uint32_t serial;  // which Store holds the bytes
  uint32_t read_strip;
  uint32_t read_offset;
  uint32_t moved_from;  // serial of the source of a move or copy
};

struct Store {
  std::vector<uint8_t> bytes;
  std::vector<size_t> strip_ends;  // end offset of every strip but the open one
  bool finished = false;
};

struct Script {
  std::vector<Message> log;
  std::map<UINT, ZERR> status_for;    // status a message answers with (before DefStorageProc)
  std::map<DWORD, DWORD> own_attrs;   // attributes the filter keeps itself
  bool fail_word_set = false;         // a set of 20 fails with -25
  DWORD word_answer = 0;              // non-zero: the filter answers 20 itself with this
  DWORD private_size = sizeof(Private);
  DWORD destroy_result = 0;
  std::map<uint32_t, Store> stores;
  uint32_t next_serial = 1;

  std::vector<UINT> messages() const;  // the message numbers received, in order
  void clear_log() { log.clear(); }
};

// A message of the test filter's own: the result is its serial.
constexpr UINT kSerialMessage = 0x100;

// The one script of the test filter (reset by each test's fixture).
Script& script();
void reset_script();

DWORD WINAPI TestStorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);

// A descriptor of the test filter (asserting success).
ImageDesc make_image();

}  // namespace fhtest
