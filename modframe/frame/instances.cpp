// The live instances of the process: handle tokens, and the private
// instance addresses that modules hand back to the default handler.

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "frame/header.h"

namespace zpm {
namespace {

// Set once the list is gone (the library unloaded or the process ending):
// a module destroyed after that finds no instance and changes nothing. The
// list is an ordinary static so an unload gives its memory back.
bool gone = false;

struct Instances {
  std::mutex mutex;
  std::unordered_map<const void*, FrameHeader*> byPrivate;  // guarded by mutex
  ~Instances() { gone = true; }
};

Instances* instances() {
  static Instances list;
  return gone ? nullptr : &list;
}

}  // namespace

FrameHeader* resolve(ZPMHandle handle) {
  auto* header = zwin::resolve<FrameHeader>(handle, ZWIN_KIND_ZPMHANDLE);
  return header != nullptr && std::memcmp(header->tag, kTag, sizeof kTag) == 0 ? header : nullptr;
}

FrameHeader* header_of(const void* instance) {
  Instances* list = instances();
  if (instance == nullptr || list == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(list->mutex);
  auto it = list->byPrivate.find(instance);
  return it != list->byPrivate.end() ? it->second : nullptr;
}

void register_instance(FrameHeader* header) {
  Instances* list = instances();
  if (list == nullptr) return;
  std::lock_guard<std::mutex> lock(list->mutex);
  list->byPrivate[private_of(header)] = header;
}

void unregister_instance(FrameHeader* header) {
  Instances* list = instances();
  if (list == nullptr) return;
  std::lock_guard<std::mutex> lock(list->mutex);
  list->byPrivate.erase(private_of(header));
}

}  // namespace zpm
