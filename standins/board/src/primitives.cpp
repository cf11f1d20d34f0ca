// Board primitives of the board OS stand-in: open, close, state and their
// further commands, known once their object is held.

#include "acbboard/primitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace acbboard {
namespace {

constexpr size_t kNameChars = 12;

OsAnswer with_status(uint32_t status) {
  OsAnswer answer;
  answer.status = status;
  return answer;
}

constexpr uint16_t kPrimitiveLoad = 7;  // the second value of a primitive's announcement
constexpr uint16_t kLoadedVersion = 0x0100;

bool object_held(const StandInOs& os, uint16_t base) {
  const auto& objects = os.objects_held();
  return std::any_of(objects.begin(), objects.end(), [&](const auto& o) { return o.second.first == base; });
}

// The primitive object held whose base is the command's or one or two below.
const LoadedObject* loaded_primitive(const StandInOs& os, uint16_t code) {
  for (const auto& [id, object] : os.objects_held()) {
    if (object.second == kPrimitiveLoad && object.first != 0 && code >= object.first && code - object.first <= 2) {
      return &object;
    }
  }
  return nullptr;
}

std::string id_name(uint32_t id) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X", id);
  return name;
}

}  // namespace

std::vector<PrimitiveSpec> standard_primitives() {
  return {
      {140, 0x0203, "SCANNER", {156}, false, 0, 0, {}},
      {160, 0x0105, "PRINTER", {}, false, 0, 0, {}},
      {180, 0x0100, "COMPRESS", {198}, false, 0, 0, {}},
      {200, 0x0402, "IMAGE", {}, false, 0, 0, {}},
      {250, 0x0110, "SKEW", {}, false, 0, 0, {}},
      {330, 0x0205, "TEXT", {}, false, 0, 0, {}},
      {460, 0x0307, "BARRD", {}, false, 0, 0, {}},
      {540, 0x0104, "PATCH", {}, false, 0, 0, {}},
      {560, 0x0301, "SCSI", {}, false, 0, 0, {}},
      {900, 0x0102, "BPLOG", {903, 904}, false, 0, 0, {}},
  };
}

PrimitiveStandIn::PrimitiveStandIn(std::vector<PrimitiveSpec> specs) {
  for (PrimitiveSpec& spec : specs) states_[spec.base].spec = std::move(spec);
}

void serve_standard_primitives(StandInOs& os) {
  auto stand_in = std::make_shared<PrimitiveStandIn>();
  stand_in->attach(os, stand_in);
}

void PrimitiveStandIn::attach(StandInOs& os, std::shared_ptr<PrimitiveStandIn> owner) {
  // The OS calls the handlers under its own lock, and they take ours: ours
  // is never held while the OS's is taken.
  std::vector<std::pair<uint16_t, std::vector<uint16_t>>> served;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [base, state] : states_) served.emplace_back(base, state.spec.further);
  }
  for (const auto& [base, further] : served) {
    // An open primitive stays open on a board that stays loaded.
    os.keep_code(base);
    os.keep_code(static_cast<uint16_t>(base + 1));
    std::vector<uint16_t> codes{base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)};
    codes.insert(codes.end(), further.begin(), further.end());
    for (uint16_t code : codes) {
      const uint16_t of = base;
      os.set_command(code, [this, &os, of, owner](const OsCommand& c) {
        (void)owner;  // kept alive with the handler
        return serve(os, of, c);
      });
    }
  }
  os.set_fallback([this, &os, owner](const OsCommand& c) {
    (void)owner;
    return serve_loaded(os, c);
  });
}

// A primitive at a base of no spec: its spec is made when it is first met.
std::optional<OsAnswer> PrimitiveStandIn::serve_loaded(StandInOs& os, const OsCommand& command) {
  uint16_t base = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const LoadedObject* object = loaded_primitive(os, command.code);
    if (object == nullptr) return std::nullopt;
    base = object->first;
    auto [state, made] = states_.try_emplace(base);
    if (made) state->second.spec = {base, kLoadedVersion, id_name(object->id), {}, false, 0, 0, {}};
  }
  return serve(os, base, command);
}

void PrimitiveStandIn::set(const PrimitiveSpec& spec) {
  std::lock_guard<std::mutex> lock(mutex_);
  states_[spec.base].spec = spec;
}

void PrimitiveStandIn::when_opened(uint16_t base, std::function<void(const OsCommand&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  states_[base].opened = std::move(hook);
}

bool PrimitiveStandIn::is_open(uint16_t base) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = states_.find(base);
  return it != states_.end() && (it->second.open || it->second.spec.built_in);
}

// Runs with the OS's lock held, so the objects are read as held.
std::optional<OsAnswer> PrimitiveStandIn::serve(StandInOs& os, uint16_t base, const OsCommand& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  State& state = states_[base];
  const PrimitiveSpec& spec = state.spec;
  const bool known = spec.built_in || object_held(os, base);
  if (!known) state.open = false;  // its object was deleted
  const bool open = spec.built_in || state.open;
  if (command.code == base) {
    if (!known) return with_status(kOsUnknownPrimitive);
    if (spec.open_status) return with_status(spec.open_status);
    state.open = true;
    if (state.opened) state.opened(command);
    return OsAnswer{};
  }
  if (!open) return with_status(kOsUnknownPrimitive);
  if (command.code == base + 1) {
    if (spec.close_status) return with_status(spec.close_status);
    state.open = false;
    return OsAnswer{};
  }
  if (command.code == base + 2) {
    OsAnswer answer;
    answer.data.assign(2 + kNameChars, 0);
    answer.data[0] = static_cast<uint8_t>(spec.version);
    answer.data[1] = static_cast<uint8_t>(spec.version >> 8);
    std::memcpy(answer.data.data() + 2, spec.name.data(), std::min(spec.name.size(), kNameChars));
    return answer;
  }
  auto failing = spec.further_status.find(command.code);
  return with_status(failing == spec.further_status.end() ? 0 : failing->second);
}

}  // namespace acbboard
