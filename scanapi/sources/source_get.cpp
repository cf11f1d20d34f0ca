// Reading the image-source configuration: every get reads the INI entries it
// depends on into the record and answers from the record field.

#include "ascii_case.h"
#include "source_access.h"
#include "source_settings_table.h"
#include "zcl/profile.h"
#include "zcl/units.h"
#include "win/profile.h"

namespace zrq::sources {
namespace {

// Longest text of a per-source switch or number.
constexpr size_t kSwitchMax = 16;

// Serves sources and engines alike; both counts land in the same field, so it holds whichever was
// asked for last.
ZERR count_names(ZVSourceConfig& config, const char* section, size_t room) {
  NameList list;
  if (ZERR status = list.read(config.szDatabaseFile, section, room)) return status;
  config.wSourceCount = static_cast<WORD>(list.count());
  return ZERR_OK;
}

ZERR source_desc(ZVSourceConfig& config, LONG index) {
  std::string name;
  if (ZERR status = source_name(config, index, IndexRule::kGet, &name)) return status;
  // The field needs a byte for the NUL: of its 80 bytes, 79 can be text, and a name of 80
  // characters is refused rather than cut.
  if (name.size() >= sizeof config.szSourceDesc) return ZERR_BUFFER_SMALL;
  store(config.szSourceDesc, name);
  return ZERR_OK;
}

// A source's BRX module keeps its settings in a section of its own INI
// file; those go with the source, and then its keys. Failures only stop the
// clean-up: the source is deleted regardless.
void remove_brx_keys(const char* file, const std::string& name) {
  const std::string section = per_source_section(name);
  std::string brxIni;
  std::string brxSection;
  // Both texts are read before anything is deleted, since together they say which section of which
  // file to clear. If either is empty there is nothing to find, and the source's own keys stay
  // too.
  if (read_text(file, section, "BRXIni", 255, &brxIni) != ZERR_OK || brxIni.empty()) return;
  if (read_text(file, section, "BRXIniSection", 39, &brxSection) != ZERR_OK || brxSection.empty()) return;
  if (ZCLDeleteProfileSection(brxIni.c_str(), brxSection.c_str()) != ZERR_OK) return;
  if (ZCLDeleteProfileEntry(brxIni.c_str(), kDefaultsSection, brxSection.c_str()) != ZERR_OK) return;
  // These keys go last because they hold the way to the module's file; a failure above returns
  // with them still in place.
  for (const char* key : {"BRX", "BRXIni", "BRXIniSection"}) {
    if (ZCLDeleteProfileEntry(file, section.c_str(), key) != ZERR_OK) return;
  }
}

// Get of 0x100F0003: deletes source index - 1.
ZERR delete_source(ZVSourceConfig& config, LONG index) {
  std::string name;
  // The index counts from one here: 1 deletes the source at position 0, while 0 becomes -1 and is
  // refused as no existing source.
  if (ZERR status = source_name(config, index - 1, IndexRule::kExisting, &name)) return status;
  remove_brx_keys(config.szDatabaseFile, name);
  return ZCLDeleteProfileEntry(config.szDatabaseFile, kSourcesSection, name.c_str());
}

ZERR default_source(HANDLE object, ZVSourceConfig& config) {
  std::string wanted;
  if (ZERR status = read_text(config.szDatabaseFile, kDefaultsSection, "DefaultSource32", 79, &wanted)) {
    return status;
  }
  // Stands for no default until a name matches, so a failed search does not leave the previous
  // answer in the record.
  config.wSourceDefault = 0xFFFF;
  NameList list;
  if (ZERR status = list.read(config.szDatabaseFile, kSourcesSection, kSourceListRoom)) return status;
  bool found = false;
  for (size_t i = 0; i < list.count(); ++i) {
    std::string_view name;
    list.existing(static_cast<LONG>(i), &name);
    if (!zv::equal_ignore_case(name, wanted)) continue;
    config.wSourceDefault = static_cast<WORD>(i);
    DWORD type = 0;
    // The nested get parses the matching source into the record, so a default source with an
    // unknown Type fails here with that status instead of being answered. The loop goes on after a
    // match, and with several equal names the last position wins.
    if (ZERR status = ZVSourceConfigGet(object, ZRQ_SET_dwfSOURCETYPE, static_cast<LONG>(i), sizeof type, &type)) {
      return status;
    }
    found = true;
  }
  return found ? ZERR_OK : kZrqNoSource;
}

ZERR engine(ZVSourceConfig& config, DWORD id, LONG index) {
  const char* file = config.szDatabaseFile;
  NameList engines;
  if (ZERR status = engines.read(file, kEnginesSection, kEngineListRoom)) return status;
  // Must come before the lookup, because entry() accepts an index equal to the count and would
  // answer index 0 of an empty list with an empty name.
  if (engines.count() == 0) return kZrqNoEngine;
  std::string_view found;
  if (ZERR status = engines.entry(index, &found)) return status;
  // The copy gives a NUL-terminated text for the c_str() calls below, which a view does not
  // promise.
  const std::string token(found);
  store(config.szEngineToken, token);

  switch (id) {
    case ZRQ_SET_szENGINEDESC:
      return read_field(file, kEnginesSection, token.c_str(), config.szEngineDesc);
    case ZRQ_SET_szENGINEZPMNAME:
      return read_field(file, token, "ImageSource", config.szEngineZpmName);
    case ZRQ_SET_dwfENGINETYPE:
    // One classification yields both values, so asking for either refreshes the two fields
    // together.
    case ZRQ_GET_bENGINEISZPM: {
      Classification kind;
      if (ZERR status = classify(file, token, &kind)) return status;
      config.dwfEngineType = kind.type;
      config.bEngineIsZpm = kind.isZpm;
      return ZERR_OK;
    }
    // The token itself needs no further read: it was stored above.
    default:
      return ZERR_OK;
  }
}

ZERR source_setting(ZVSourceConfig& config, DWORD id, LONG index) {
  const char* file = config.szDatabaseFile;
  ParsedSource source;
  if (ZERR status = parse_source(config, index, IndexRule::kGet, &source)) return status;
  const std::string& token = source.stored.token;

  std::string text;
  // Text settings are handled first, as they differ only in key and field. The maximum is one less
  // than the field's size, which leaves room for the NUL.
  if (std::span<char> field = per_source_text_field(config, id); !field.empty()) {
    if (ZERR status = read_per_source(file, source.name, token, per_source_key(id), field.size() - 1, &text)) {
      return status;
    }
    store(field, text);
    return ZERR_OK;
  }

  switch (id) {
    case ZRQ_SET_szSOURCEENGINEDESC:
      return read_field(file, kEnginesSection, token.c_str(), config.szSourceEngineDesc);
    case ZRQ_GET_szSOURCEIMAGEZPMNAME:
      return read_field(file, token, "ImageSourceEx", config.szSourceImageZpmName);
    case ZRQ_GET_bSRCHDWRIPCONVCAP:
      // Derived from the extended type the parse has just filled, not from an entry of its own:
      // only a TRN source has the capability.
      config.bSrcHdwrIpConvCap = config.dwfSourceExtType == ZRQ_SOURCE_EXT_TRN;
      return ZERR_OK;
    default:
      break;
  }

  const char* key = per_source_key(id);
  if (key == nullptr) return ZERR_OK;  // a field the parse has filled
  // Takes the source's own entry, or the engine's where that is empty. A text over 16 characters
  // ends the get with ZERR_BUFFER_SMALL.
  if (ZERR status = read_per_source(file, source.name, token, key, kSwitchMax, &text)) return status;
  // Only "True", in any case, switches a setting on; a missing entry or another text such as "1"
  // counts as off.
  const BOOL on = zv::equal_ignore_case(text, "True");
  // A choice of 0, or none, is the first choice.
  const auto choice = static_cast<DWORD>(ZCLatol(text.c_str()));
  switch (id) {
    case ZRQ_SET_bSRCHDWRIPCONV:
      config.bSrcHdwrIpConv = on;
      break;
    case ZRQ_SET_bSRCSTGFLTALIGNENABLE:
      config.bSrcStgFltAlignEnable = on;
      break;
    case ZRQ_SET_bSRCSTGFLTCMPQUALITY:
      config.bSrcStgFltCmpQuality = on;
      break;
    case ZRQ_SET_dwfSRCHDWRIPCONV:
      config.dwfSrcHdwrIpConv = choice != 0 ? choice : 1;
      break;
    case ZRQ_SET_dwfSRCPAPERSIZES:
      config.dwfSrcPaperSizes = choice != 0 ? choice : 1;
      break;
    case ZRQ_SET_dwfSRCSTGFLTALIGN:
      config.dwfSrcStgFltAlign = choice != 0 ? choice : 1;
      break;
    case ZRQ_SET_wSRCSTGFLTCMPQUALITY:
      // Unlike the choices above, 0 is kept as it is, and the value is narrowed to its low 16
      // bits.
      config.wSrcStgFltCmpQuality = static_cast<WORD>(choice);
      break;
    default:
      break;
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace zrq::sources

using namespace zrq::sources;

// Works in two steps: the switch refreshes the record fields behind the setting, then answer()
// copies the field out. Cases that return inside the switch skip the second step.
ZERR ZVSourceConfigGet(HANDLE object, DWORD id, LONG index, DWORD size, void* buffer) {
  if (buffer == nullptr) return ZERR_NULL;
  if (size == 0 || id == 0) return ZERR_BAD_PARAM;
  ZVSourceConfig* config = ZVSourceConfigResolve(object);
  if (config == nullptr) return ZERR_BAD_HANDLE;
  // An id of no entry is the table's to refuse, before any file is read.
  if (!is_setting(id)) return answer(*config, id, size, buffer);
  // A get reads several entries of the database file: the file is checked
  // against the disk once for all of them.
  zwin::ProfileReadBatch one_look;

  ZERR status = ZERR_OK;
  switch (id) {
    case ZRQ_GET_wSOURCECOUNT:
    case ZRQ_GET_wENGINECOUNT:
      // Another index succeeds with the buffer untouched, so ZERR_OK alone does not prove that a
      // count was written. A negative index for the source name below behaves the same way.
      if (index != 0) return ZERR_OK;
      status = id == ZRQ_GET_wSOURCECOUNT ? count_names(*config, kSourcesSection, kSourceListRoom)
                                          : count_names(*config, kEnginesSection, kEngineListRoom);
      break;
    case ZRQ_SET_szSOURCEDESC:
      if (index < 0) return ZERR_OK;
      status = source_desc(*config, index);
      break;
    case ZRQ_SET_szSOURCEMOD:
      return delete_source(*config, index);
    case ZRQ_SET_wSOURCEDEFAULT:
      status = default_source(object, *config);
      break;
    case ZRQ_SET_szENGINEDESC:
    case ZRQ_SET_szENGINEZPMNAME:
    case ZRQ_SET_dwfENGINETYPE:
    case ZRQ_GET_bENGINEISZPM:
    case ZRQ_SET_szENGINETOKEN:
      status = engine(*config, id, index);
      break;
    case ZRQ_SET_szDEFAULTFONT:
      // Font and directory go straight from the file into the caller's buffer, so the record's own
      // fields for them are not refreshed, and the caller's size is the limit.
      return ZCLGetProfileString(kDefaultsSection, "Font", "", static_cast<char*>(buffer), size,
                                 config->szDatabaseFile);
    case ZRQ_SET_szDEFAULTDRIVERDIR:
      return ZCLGetProfileString(kDefaultsSection, "Directory", "", static_cast<char*>(buffer), size,
                                 config->szDatabaseFile);
    // Nothing to read: the path of the INI file lives in the record.
    case ZRQ_SET_szDATABASEFILE:
      break;
    default:
      status = source_setting(*config, id, index);
      break;
  }
  // A failed refresh leaves the caller's buffer unwritten, though some record fields may already
  // have changed.
  if (status != ZERR_OK) return status;
  return answer(*config, id, size, buffer);
}
