// One source of [Sources32_200] read into the configuration record.

#include <array>

#include "source_access.h"
#include "zcl/settings.h"

namespace zrq::sources {
namespace {

// Finds a source by its position in [Sources32_200], splits its stored value and copies the fields
// into the ZVSourceConfig record, together with the type that its token's section gives.
// source_name reads the key list from the file again on each call, so an index refers to the file
// as it stands now. Two lookups serve the per-source settings: one turns an id into its INI key,
// the other into the record field that bounds its text. answer reads only the record, so
// parse_source has to run before it for the cached fields to match a source.
struct PerSourceKey {
  DWORD id;
  const char* key;
};

// The first five ids are texts and each needs a case in per_source_text_field as well; without
// one, set_per_source would write the caller's pointer as a number.
constexpr std::array<PerSourceKey, 12> kPerSourceKeys{{
    {ZRQ_SET_szSOURCEINIFILE, "ImageSourceIni"},
    {ZRQ_SET_szSOURCEINISECTION, "ImageSourceIniSection"},
    {ZRQ_SET_szSOURCESCHEDINIFILE, "SchedulerIni"},
    {ZRQ_SET_szSOURCESCHEDINISECTION, "SchedulerIniSection"},
    {ZRQ_SET_szSOURCESCHEDNAME, "Scheduler"},
    {ZRQ_SET_bSRCHDWRIPCONV, "Convolver Enable"},
    {ZRQ_SET_dwfSRCHDWRIPCONV, "Convolver Algorithm"},
    {ZRQ_SET_dwfSRCPAPERSIZES, "Paper Sizes"},
    {ZRQ_SET_bSRCSTGFLTALIGNENABLE, "StgFlt Alignment Enable"},
    {ZRQ_SET_dwfSRCSTGFLTALIGN, "StgFlt Alignment Type"},
    {ZRQ_SET_bSRCSTGFLTCMPQUALITY, "StgFlt Comp Qual Valid"},
    {ZRQ_SET_wSRCSTGFLTCMPQUALITY, "StgFlt Comp Qual"},
}};

ZERR list_entry(const NameList& list, LONG index, IndexRule rule, std::string* name) {
  // Tested before the index, because kGet accepts an index equal to the count and would answer
  // index 0 of an empty list with an empty name.
  if (list.count() == 0) return kZrqNoSource;
  std::string_view found;
  ZERR status = rule == IndexRule::kGet ? list.entry(index, &found) : list.existing(index, &found);
  if (status == ZERR_OK) name->assign(found);
  return status;
}

}  // namespace

const char* per_source_key(DWORD id) {
  for (const PerSourceKey& entry : kPerSourceKeys) {
    if (entry.id == id) return entry.key;
  }
  return nullptr;
}

std::span<char> per_source_text_field(ZVSourceConfig& config, DWORD id) {
  switch (id) {
    case ZRQ_SET_szSOURCEINIFILE:
      return config.szSourceIniFile;
    case ZRQ_SET_szSOURCEINISECTION:
      return config.szSourceIniSection;
    case ZRQ_SET_szSOURCESCHEDINIFILE:
      return config.szSourceSchedIniFile;
    case ZRQ_SET_szSOURCESCHEDINISECTION:
      return config.szSourceSchedIniSection;
    case ZRQ_SET_szSOURCESCHEDNAME:
      return config.szSourceSchedName;
    default:
      return {};
  }
}

ZERR source_name(const ZVSourceConfig& config, LONG index, IndexRule rule, std::string* name) {
  NameList list;
  if (ZERR status = list.read(config.szDatabaseFile, kSourcesSection, kSourceListRoom)) return status;
  return list_entry(list, index, rule, name);
}

ZERR parse_source(ZVSourceConfig& config, LONG index, IndexRule rule, ParsedSource* out) {
  const char* file = config.szDatabaseFile;
  if (ZERR status = source_name(config, index, rule, &out->name)) return status;
  std::string value;
  if (ZERR status = read_text(file, kSourcesSection, out->name.c_str(), kSourceValueMax, &value)) return status;
  out->stored = split_fields(value);

  Classification kind;
  // Classification comes before the first store, so a bad token section leaves the record's
  // previous fields and type untouched.
  if (ZERR status = classify(file, out->stored.token, &kind)) return status;
  store(config.szSourceEngineToken, out->stored.token);
  store(config.szSourceEngineMaster, kind.isZpm ? kind.imageSource : out->stored.master);
  store(config.szSourceEngineSlave, out->stored.slave);
  store(config.szSourceScannerMake, out->stored.make);
  store(config.szSourceScannerModel, out->stored.model);
  config.dwfSourceType = kind.type;
  config.bSourceIsZpm = kind.isZpm;
  config.dwfSourceExtType = kind.extType;
  return ZERR_OK;
}

ZERR answer(ZVSourceConfig& config, DWORD id, DWORD size, void* buffer) {
  return ZCLSETGet(ZVSourceConfigTable(), &config, id, 0, size, 0, 0, buffer, nullptr);
}

}  // namespace zrq::sources
