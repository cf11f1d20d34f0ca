// The board OS stand-in's object commands: announce a loaded object (8),
// delete it (9), look a memory file up (10) and start an object as a task
// (16); and the two memory settings of a loader script, the border (5) and
// the general memory kept free (6). Objects are kept by id with where they
// lie; nothing is executed.

#include <cstring>

#include "acbboard/board_os.h"

namespace acbboard {
namespace {

constexpr size_t kQueryAnswerBytes = 24;

uint16_t parameter16(const OsCommand& c, size_t offset) {
  uint16_t value = 0;
  if (offset + 2 <= c.parameters.size()) std::memcpy(&value, c.parameters.data() + offset, 2);
  return value;
}

OsAnswer status_only(uint32_t status) {
  OsAnswer answer;
  answer.status = status;
  return answer;
}

}  // namespace

std::map<uint32_t, LoadedObject> StandInOs::objects() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return objects_;
}

std::map<uint32_t, StartedTask> StandInOs::started_tasks() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return started_;
}

uint32_t StandInOs::border() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return border_;
}

uint32_t StandInOs::general_minimum() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return general_minimum_;
}

// Handlers run with the OS's lock held.
void StandInOs::install_object_commands() {
  commands_[kCmdAnnounce] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    if (c.parameters.size() < 20) return status_only(kOsBadParameter);
    LoadedObject object{c.parameter(0), parameter16(c, 4), parameter16(c, 6), c.parameter(8), c.parameter(12),
                        c.parameter(16)};
    if (!objects_.emplace(object.id, object).second) return status_only(kOsMemoryFileExists);
    return OsAnswer{};
  };
  // Deleting an object gives its memory back to the heap.
  commands_[kCmdDeleteFile] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    auto it = objects_.find(c.parameter(0));
    if (it == objects_.end()) return status_only(kOsNoMemoryFile);
    release_locked(it->second.address);
    started_.erase(it->first);
    objects_.erase(it);
    return OsAnswer{};
  };
  // Only a loaded object starts; starting it again takes the new values.
  commands_[kCmdStartTask] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    if (c.parameters.size() < 20) return status_only(kOsBadParameter);
    if (objects_.count(c.parameter(0)) == 0) return status_only(kOsNoMemoryFile);
    StartedTask& task = started_[c.parameter(0)];
    for (size_t i = 0; i < 4; ++i) task.values[i] = c.parameter(4 + 4 * i);
    return OsAnswer{};
  };
  commands_[kCmdSetBorder] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    if (c.parameters.size() < 4) return status_only(kOsBadParameter);
    border_ = c.parameter(0);
    return OsAnswer{};
  };
  // More general memory than the heap holds cannot be kept free.
  commands_[kCmdMinimumGeneral] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    if (c.parameters.size() < 4) return status_only(kOsBadParameter);
    if (c.parameter(0) > heap_bytes()) return status_only(kOsBadParameter);
    general_minimum_ = c.parameter(0);
    return OsAnswer{};
  };
  commands_[kCmdQueryFile] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    OsAnswer answer;
    answer.data.assign(kQueryAnswerBytes, 0);
    auto it = objects_.find(c.parameter(0));
    if (it == objects_.end()) return answer;
    answer.data[0] = 1;
    put_dword(answer.data, 12, it->second.address);
    put_dword(answer.data, 20, it->second.size);
    return answer;
  };
}

}  // namespace acbboard
