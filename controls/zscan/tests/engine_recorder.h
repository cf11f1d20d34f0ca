#pragma once
// A recorder in front of the scanning-API entries of one control library:
// it takes the library's table of entries (through a control of it), logs
// every call with its setting id, index, width and value, and passes the
// call on to the entry it replaced.

#include <cstring>
#include <string>
#include <vector>

#include "zctl/ocx_base.h"

namespace zscantest {

struct EngineCall {
  std::string entry;  // "set", "get", "cap", "rget", "board_open", "special" ...
  DWORD id = 0;
  LONG index = 0;
  DWORD width = 0;
  DWORD value = 0;          // a value of up to 4 bytes as written or read
  std::vector<BYTE> bytes{};  // a record or string as written or read
  ZERR status = 0;
  bool operator==(const EngineCall&) const = default;
};

class EngineRecorder {
 public:
  explicit EngineRecorder(CZivraOcx& control) : table_(control.GetServices()), real_(table_) {
    current() = this;
    table_.get_setting = [](HANDLE h, DWORD id, void* buffer, DWORD size) -> ZERR {
      const ZERR status = current()->real_.get_setting(h, id, buffer, size);
      current()->log_read("get", id, 0, size, buffer, status);
      return status;
    };
    table_.get_cap = [](HANDLE h, DWORD id, void* buffer, DWORD size) -> ZERR {
      const ZERR status = current()->real_.get_cap(h, id, buffer, size);
      current()->log_read("cap", id, 0, size, buffer, status);
      return status;
    };
    table_.get = [](HANDLE h, DWORD id, LONG selector, DWORD size, void* buffer) -> ZERR {
      const ZERR status = current()->real_.get(h, id, selector, size, buffer);
      current()->log_read("rget", id, selector, size, buffer, status);
      return status;
    };
    table_.set_setting = [](HANDLE h, DWORD id, DWORD_PTR value, DWORD size) -> ZERR {
      EngineCall call{.entry = "set", .id = id, .width = size};
      const BYTE* data = reinterpret_cast<const BYTE*>(value);
      if (size == 0 && value != 0) {
        // A text by address, without a byte count: up to its NUL.
        call.bytes.assign(data, data + std::strlen(reinterpret_cast<const char*>(data)) + 1);
      } else if (size <= 4) {
        call.value = static_cast<DWORD>(value);
      } else if (value != 0) {
        call.bytes.assign(data, data + size);
      }
      call.status = current()->real_.set_setting(h, id, value, size);
      current()->calls.push_back(call);
      return call.status;
    };
    table_.board_open = [](HANDLE h) { return current()->device("board_open", current()->real_.board_open, h); };
    table_.board_close = [](HANDLE h) { return current()->device("board_close", current()->real_.board_close, h); };
    table_.scanner_open = [](HANDLE h) { return current()->device("scanner_open", current()->real_.scanner_open, h); };
    table_.disk_open = [](HANDLE h) { return current()->device("disk_open", current()->real_.disk_open, h); };
    table_.tasks_open = [](HANDLE h) { return current()->device("tasks_open", current()->real_.tasks_open, h); };
    table_.special = [](HANDLE h) { return current()->device("special", current()->real_.special, h); };
    table_.task_set_default_links = [](HANDLE h, BOOL disk, BOOL scaled) -> ZERR {
      current()->calls.push_back({.entry = "links", .index = disk, .value = static_cast<DWORD>(scaled)});
      return current()->real_.task_set_default_links(h, disk, scaled);
    };
    table_.scanner_set_settings = [](HANDLE h, ZERR* paper) -> ZERR {
      const ZERR status = current()->real_.scanner_set_settings(h, paper);
      current()->calls.push_back({.entry = "scanner_set", .value = static_cast<DWORD>(paper != nullptr ? *paper : 0)});
      return status;
    };
    table_.scanner_get_settings = [](HANDLE h, ZERR* paper) -> ZERR {
      const ZERR status = current()->real_.scanner_get_settings(h, paper);
      current()->calls.push_back({.entry = "scanner_get", .value = static_cast<DWORD>(paper != nullptr ? *paper : 0)});
      return status;
    };
  }
  ~EngineRecorder() {
    table_ = real_;
    current() = nullptr;
  }
  EngineRecorder(const EngineRecorder&) = delete;
  EngineRecorder& operator=(const EngineRecorder&) = delete;

  // The calls of one entry, in order.
  std::vector<EngineCall> of(const std::string& entry) const {
    std::vector<EngineCall> out;
    for (const EngineCall& c : calls) {
      if (c.entry == entry) out.push_back(c);
    }
    return out;
  }
  // The first write of a setting, null when it was not written.
  const EngineCall* set_of(DWORD id) const {
    for (const EngineCall& c : calls) {
      if (c.entry == "set" && c.id == id) return &c;
    }
    return nullptr;
  }
  // Every call that failed, as "entry id status" lines.
  std::string failures() const {
    std::string out;
    for (const EngineCall& c : calls) {
      if (c.status != 0) out += c.entry + " " + std::to_string(c.id) + " " + std::to_string(c.status) + "\n";
    }
    return out;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const EngineCall& c : calls) out.push_back(c.entry);
    return out;
  }

  std::vector<EngineCall> calls;

 private:
  static EngineRecorder*& current() {
    static EngineRecorder* recorder = nullptr;
    return recorder;
  }
  void log_read(const char* entry, DWORD id, LONG index, DWORD size, const void* buffer, ZERR status) {
    EngineCall call{.entry = entry, .id = id, .index = index, .width = size};
    call.status = status;
    if (status == 0 && buffer != nullptr) {
      if (size <= 4) {
        std::memcpy(&call.value, buffer, size);
      } else {
        const BYTE* data = static_cast<const BYTE*>(buffer);
        call.bytes.assign(data, data + size);
      }
    }
    calls.push_back(call);
  }
  ZERR device(const char* entry, ZERR(WINAPI* real)(HANDLE), HANDLE h) {
    EngineCall call{.entry = entry};
    call.status = real(h);
    calls.push_back(call);
    return call.status;
  }

  ZivraOcxServices& table_;
  ZivraOcxServices real_;
};

}  // namespace zscantest
