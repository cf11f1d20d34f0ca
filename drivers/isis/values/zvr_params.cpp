// The parameter table.

#include "zvr_params.h"

#include <iterator>

namespace zvrscan {

namespace {
bool g_changed = false;  // one per process, as the driver's parameters are
constexpr char kDefaultSection[] = "default";
constexpr char kDefaultFile[] = "ZvrParams.ini";
constexpr ZERR kTagNotFound = -4502;
}  // namespace

bool parameters_changed() { return g_changed; }
void set_parameters_changed(bool changed) { g_changed = changed; }

Param* ZvrParams::find(SHORT tag) const {
  const auto it = params_.find(tag);
  return it != params_.end() ? it->second.get() : nullptr;
}

void ZvrParams::insert(SHORT tag, std::unique_ptr<Param> param) {
  // Null is turned away here, so each() and the loops below can dereference every entry without a
  // check.
  if (param) params_.try_emplace(tag, std::move(param));
}

void ZvrParams::remove(SHORT tag) {
  if (tag == 0) {
    // Removal destroys the parameters, so pointers obtained from find() are dead afterwards.
    params_.clear();
  } else {
    params_.erase(tag);
  }
}

// Runs the step on one parameter or, for tag 0, on the whole table. Tag 0 succeeds even when the
// table is empty; because of this meaning, a parameter stored under tag 0 could not be addressed
// alone.
template <typename Step>
ZERR ZvrParams::each(SHORT tag, Step step) {
  if (tag == 0) {
    for (auto& [key, param] : params_) step(*param);
    return ZERR_OK;
  }
  Param* param = find(tag);
  if (param == nullptr) return kTagNotFound;
  step(*param);
  return ZERR_OK;
}

ZERR ZvrParams::save(SHORT tag) {
  return each(tag, [](Param& p) { p.save(); });
}
ZERR ZvrParams::restore(SHORT tag) {
  const ZERR status = each(tag, [](Param& p) { p.restore(); });
  // A parameter without a saved value stays as it was, yet the flag still rises; only an unknown
  // tag leaves it untouched. reset() does the same with the defaults.
  if (status == ZERR_OK) set_parameters_changed(true);
  return status;
}
ZERR ZvrParams::dropSaved(SHORT tag) {
  return each(tag, [](Param& p) { p.dropSaved(); });
}
ZERR ZvrParams::keepAsDefault(SHORT tag) {
  return each(tag, [](Param& p) { p.keepAsDefault(); });
}
ZERR ZvrParams::reset(SHORT tag) {
  const ZERR status = each(tag, [](Param& p) { p.reset(); });
  if (status == ZERR_OK) set_parameters_changed(true);
  return status;
}

void ZvrParams::writeAll(ModuleLink& module) {
  for (auto& [tag, param] : params_) {
    if (param->current() != nullptr) param->current()->write(module);
  }
  // Lowered after the loop, once the current values have been handed to the module.
  set_parameters_changed(false);
}

void ZvrParams::readAll(ModuleLink& module) {
  for (auto& [tag, param] : params_) {
    // Values are replaced without raising the changed flag, since they come from the module
    // itself.
    if (param->current() != nullptr) param->current()->read(module);
  }
}

void ZvrParams::fileAll(const char* section, const char* file, bool read) {
  if (section == nullptr) section = kDefaultSection;
  if (file == nullptr) file = kDefaultFile;
  // The tag picks the key inside the section; Param::file skips tags that have none.
  for (auto& [tag, param] : params_) param->file(section, file, tag, read);
  // Raised after any read, even if the file held no entry for these tags.
  if (read) set_parameters_changed(true);
}

SHORT ZvrParams::keyAt(int position) const {
  if (position < 0 || position >= count()) return 0;
  // Map iterators advance one entry at a time, so the cost grows with the position. Tags are
  // signed: with -3, 5 and 9 in the table, position 0 gives -3.
  return std::next(params_.begin(), position)->first;
}

}  // namespace zvrscan
