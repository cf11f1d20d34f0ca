// The host side of the ISIS interface.

#include "isishost.h"

#include <cstring>
#include <stdexcept>

#include "win/module.h"

namespace isishost {

// Loads driver libraries, runs driver instances through their entry, and plays the next driver of
// a chain. A DriverInstance sends each message through link_.proc with the instance value held in
// link_, so SCAN_DRV_NDRIVER has to come first and SCAN_DRV_EDRIVER last. A RecordingDriver sits
// at the other end: its static entry turns the instance value back into the object, and take
// records the call before it answers.
std::unique_ptr<DriverLibrary> DriverLibrary::load(const std::string& path, std::string* error) {
  const HMODULE module = LoadLibraryA(path.c_str());
  if (module == 0) {
    if (error != nullptr) *error = "the driver library " + path + " does not load";
    return nullptr;
  }
  auto entry = reinterpret_cast<PixProc>(reinterpret_cast<void (*)()>(GetProcAddress(module, "PixMain")));
  if (entry == nullptr) {
    FreeLibrary(module);
    if (error != nullptr) *error = "the driver library " + path + " has no PixMain";
    return nullptr;
  }
  return std::unique_ptr<DriverLibrary>(new DriverLibrary(module, entry));
}

// Instances made from this entry have to be gone first, because their destructors still call into
// the module released here.
DriverLibrary::~DriverLibrary() { FreeLibrary(module_); }

DriverInstance::DriverInstance(PixProc entry) {
  link_.proc = entry;
  created_ = entry(0, SCAN_DRV_NDRIVER, 0, reinterpret_cast<DWORD_PTR>(&link_));
  // The driver keeps its own entry in the link it gave back.
  link_.proc = entry;
  // A non-zero result means there is no instance, so it counts as ended and the destructor sends
  // nothing.
  ended_ = created_ != 0;
}

DriverInstance::~DriverInstance() { end(); }

LONG DriverInstance::send(DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  return link_.proc(link_.instance, message, value, pointer);
}

LONG DriverInstance::chain(const PixLink& next) {
  if (LONG result = send(SCAN_DRV_LOAD)) return result;
  return send(SCAN_DRV_SETNEXT, reinterpret_cast<DWORD_PTR>(&next));
}

LONG DriverInstance::end() {
  if (ended_) return 0;
  // Set before the send, so the destructor after an explicit end does not send SCAN_DRV_EDRIVER
  // again.
  ended_ = true;
  return send(SCAN_DRV_EDRIVER);
}

std::string DriverInstance::text(LONG result) {
  char buffer[256] = "";
  // The cast through DWORD keeps a negative result from being sign-extended where DWORD_PTR has 64
  // bits: -2 goes out as 0xFFFFFFFE.
  if (send(SCAN_DRV_GET_STRING, static_cast<DWORD_PTR>(static_cast<DWORD>(result)), buffer) != 0) return {};
  return buffer;
}

RecordingDriver::RecordingDriver() {
  link_.proc = entry;
  link_.instance = zwin_handle_register(ZWIN_KIND_POINTER, this);
}

RecordingDriver::~RecordingDriver() { zwin_handle_unregister(static_cast<HANDLE>(link_.instance), ZWIN_KIND_POINTER); }

std::vector<DWORD> RecordingDriver::codes() const {
  std::vector<DWORD> out;
  for (const Received& r : received_) out.push_back(r.message & 0xFFFF);
  return out;
}

LONG WINAPI RecordingDriver::entry(DWORD_PTR instance, DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  auto* self = instance <= 0xFFFFFFFFu
                   ? static_cast<RecordingDriver*>(zwin_handle_resolve(static_cast<HANDLE>(instance), ZWIN_KIND_POINTER))
                   : nullptr;
  return self != nullptr ? self->take(message, value, pointer) : 0;
}

LONG RecordingDriver::take(DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  Received r{message, value, pointer, {0, 0}};
  const DWORD code = message & 0xFFFF;
  if (code == SCAN_PARM_SET_RATIONAL && pointer != 0) std::memcpy(r.words, reinterpret_cast<void*>(pointer), 8);
  // Recorded ahead of the scripted fault, so a message that throws still shows in received().
  received_.push_back(r);
  if (code == fault_) throw std::runtime_error("the recording driver faults as scripted");
  if ((code == SCAN_DRV_NSTACK || code == SCAN_DRV_NPAGE || code == SCAN_DRV_NZONE) && pointer != 0) {
    std::memcpy(reinterpret_cast<void*>(pointer), &link_, sizeof link_);
  }
  auto it = answers_.find(code);
  if (it == answers_.end() || it->second.empty()) return 0;
  const LONG answer = it->second.front();
  it->second.pop_front();
  return answer;
}

}  // namespace isishost
