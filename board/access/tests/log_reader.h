#pragma once
// A reader of the host command log's file, written from the file format
// apart from the log's writer: header, then records of 32 bytes, each
// followed by the issued block (flag bit 0) or the answer (flag bit 1).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"
#include "win/types.h"

namespace acbtest::logfile {

inline DWORD u32_at(const std::string& bytes, size_t at) {
  DWORD v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<BYTE>(bytes[at + i]);
  return v;
}

inline WORD u16_at(const std::string& bytes, size_t at) {
  return static_cast<WORD>(static_cast<BYTE>(bytes[at]) | (static_cast<BYTE>(bytes[at + 1]) << 8));
}

struct LogRecord {
  size_t offset;
  DWORD tick;
  DWORD status;
  DWORD sequence;
  DWORD address;
  DWORD number;
  DWORD board;
  WORD command;
  BYTE type;
  BYTE flags;
  std::string block;   // class .. sequence, then the parameters
  std::string answer;  // the answer header, then the answer data
};

struct LogFile {
  DWORD magic = 0;
  DWORD tick = 0;
  DWORD version = 0;
  DWORD limit = 0;
  size_t size = 0;
  std::vector<LogRecord> records;  // from the header on, up to the first that is not a record
};

// Reads one record with its data; false at the end of the file or where no
// whole record stands.
inline bool read_record(const std::string& bytes, size_t at, LogRecord& r) {
  if (at + 32 > bytes.size() || u32_at(bytes, at) != 0xEE1133AA) return false;
  r = {at, u32_at(bytes, at + 4), u32_at(bytes, at + 8), u32_at(bytes, at + 12), u32_at(bytes, at + 16),
       u32_at(bytes, at + 20), u32_at(bytes, at + 24), u16_at(bytes, at + 28), static_cast<BYTE>(bytes[at + 30]),
       static_cast<BYTE>(bytes[at + 31]), {}, {}};
  size_t data = at + 32;
  if (r.flags & 1) {
    if (data + 12 > bytes.size()) return false;
    const size_t length = 12 + u16_at(bytes, data + 4);
    if (data + length > bytes.size()) return false;
    r.block = bytes.substr(data, length);
    data += length;
  }
  if (r.flags & 2) {
    if (data + 16 > bytes.size()) return false;
    const size_t length = 16 + u16_at(bytes, data + 12);
    if (data + length > bytes.size()) return false;
    r.answer = bytes.substr(data, length);
  }
  return true;
}

inline size_t record_size(const LogRecord& r) { return 32 + r.block.size() + r.answer.size(); }

inline LogFile read_log(const char* name) {
  const std::string bytes = ztest::read_file(name);
  LogFile log;
  log.size = bytes.size();
  if (bytes.size() < 16) return log;
  log.magic = u32_at(bytes, 0);
  log.tick = u32_at(bytes, 4);
  log.version = u32_at(bytes, 8);
  log.limit = u32_at(bytes, 12);
  LogRecord r;
  for (size_t at = 16; read_record(bytes, at, r); at += record_size(r)) log.records.push_back(r);
  return log;
}

inline LogRecord record_at(const char* name, size_t offset) {
  LogRecord r{};
  EXPECT_TRUE(read_record(ztest::read_file(name), offset, r)) << "no record at " << offset;
  return r;
}

}  // namespace acbtest::logfile
