// Loading the families into a session's modules, their scripts and the row
// helpers.

#include <cstring>

#include "test_modules.h"
#include "zpm310.h"
#include "zrq310.h"

namespace zctlmod {
namespace {

constexpr DWORD kNumberType = 4;
constexpr DWORD kBoolType = 5;
constexpr DWORD kTextType = 11;
constexpr DWORD kFunitType = 15;

// Asks the session for the module handle under the family's setting. A failed read and an absent
// module both come back as 0, which load() and script() report as ZERR_NOT_FOUND.
HANDLE module_of(HANDLE session, const Family& f) {
  DWORD module = 0;
  if (ZVGetSetting(session, f.moduleSetting, &module, sizeof module) != 0) return 0;
  return module;
}

}  // namespace

const Family* family(DWORD group) {
  for (const Family& f : families()) {
    if (f.group == group) return &f;
  }
  return nullptr;
}

// Keeps the order of the groups given and passes over unknown ones and those outside the chain:
// {0x100E, 0x1004} yields ZDTSPECK.ZPM alone.
std::vector<std::string> chain(const std::vector<DWORD>& groups) {
  std::vector<std::string> files;
  for (DWORD g : groups) {
    const Family* f = family(g);
    if (f != nullptr && f->inChain) files.push_back(f->file);
  }
  return files;
}

ZERR load(HANDLE session, DWORD group, bool capable) {
  const Family* f = family(group);
  if (f == nullptr) return ZERR_BAD_PARAM;
  const HANDLE module = module_of(session, *f);
  if (module == 0) return ZERR_NOT_FOUND;
  // A list made for this call, so clearing the capabilities below does not affect a later load.
  std::vector<ZdtSetting> rows = f->rows();
  if (!capable) {
    for (ZdtSetting& r : rows) r.capability = 0;
  }
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, ZDT_SET_ROWS, 0, reinterpret_cast<DWORD_PTR>(rows.data()),
                             static_cast<DWORD>(rows.size() * sizeof(ZdtSetting)));
}

ZERR script(HANDLE session, DWORD group, const std::vector<ZdtPageResult>& results) {
  const Family* f = family(group);
  if (f == nullptr) return ZERR_BAD_PARAM;
  const HANDLE module = module_of(session, *f);
  if (module == 0) return ZERR_NOT_FOUND;
  // The results go over as one block, with its size in bytes telling how many there are.
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, ZDT_SET_PAGE_RESULTS, 0,
                             reinterpret_cast<DWORD_PTR>(results.data()),
                             static_cast<DWORD>(results.size() * sizeof(ZdtPageResult)));
}

DWORD pages(HANDLE session, DWORD group) {
  const Family* f = family(group);
  const HANDLE module = f != nullptr ? module_of(session, *f) : 0;
  // Stays 0 for an unknown group or a missing module, so 0 does not prove that the module is
  // there.
  DWORD count = 0;
  if (module != 0) {
    ZPM_CallProcessProc(module, ZPM_MSG_GET, ZDT_GET_PAGES, 0, reinterpret_cast<DWORD_PTR>(&count), sizeof count);
  }
  return count;
}

ZdtPageResult result(DWORD page, DWORD id, LONG index, LONG value, const char* text) {
  ZdtPageResult r{};
  r.page = page;
  r.id = id;
  r.index = index;
  r.value = value;
  // The record starts out zeroed and the last byte is not written, so a text that is too long is
  // cut and still terminated.
  std::strncpy(r.text, text, sizeof r.text - 1);
  return r;
}

Funit funit(INT unit, double value) {
  Funit out = 0;
  ZCLFunitCreate(unit, value, &out);
  return out;
}

// The range 0 to 1 makes number() choose the bool type.
ZdtSetting flag(DWORD id, LONG value) { return number(id, 0, 1, value, 1); }

ZdtSetting number(DWORD id, LONG minimum, LONG maximum, LONG value, LONG capability) {
  ZdtSetting s{};
  s.id = id;
  // The type follows from the range, so a number limited to 0 and 1 becomes a bool as well.
  s.type = minimum == 0 && maximum == 1 ? kBoolType : kNumberType;
  s.minimum = minimum;
  s.maximum = maximum;
  s.capability = capability;
  s.value = value;
  return s;
}

ZdtSetting length(DWORD id, Funit minimum, Funit maximum, Funit value) {
  ZdtSetting s = number(id, static_cast<LONG>(minimum), static_cast<LONG>(maximum), static_cast<LONG>(value));
  // Set after number(), which would have chosen a number or bool type from the limits.
  s.type = kFunitType;
  return s;
}

ZdtSetting text(DWORD id, const char* value) {
  ZdtSetting s{};
  s.id = id;
  s.type = kTextType;
  // The limits stay 0, as a text has no range, but the capability must be set because the record
  // starts zeroed.
  s.capability = 1;
  std::strncpy(s.text, value, sizeof s.text - 1);
  return s;
}

}  // namespace zctlmod
