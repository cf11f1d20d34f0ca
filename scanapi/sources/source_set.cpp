// Editing the image-source configuration: add, rename and make a source the
// default, change its fields and its per-source keys. Names and texts that
// could add a section or a key to the INI file are refused before anything
// is written.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "source_access.h"
#include "zcl/profile.h"
#include "zcl/settings.h"

namespace zrq::sources {
namespace {

constexpr LONG kMaxDefaultIndex = 15;
constexpr const char* kNewSourceValue = "||||";

// The caller's text: at most size bytes up to its terminator; none for null.
std::optional<std::string_view> text_of(DWORD_PTR value, DWORD size) {
  const auto* text = reinterpret_cast<const char*>(value);
  if (text == nullptr) return std::nullopt;
  return std::string_view(text, strnlen(text, size));
}

// The caller's number: its low size bytes.
DWORD number_of(DWORD_PTR value, DWORD size) {
  if (size >= sizeof(DWORD)) return static_cast<DWORD>(value);
  return static_cast<DWORD>(value & ((DWORD_PTR{1} << (8 * size)) - 1));
}

// A new source name: present, not empty and harmless in the file.
ZERR check_name_text(const std::optional<std::string_view>& name) {
  if (!name) return ZERR_BAD_POINTER;
  if (name->empty()) return ZERR_PARAM_SIZE;
  return valid_source_name(*name) ? ZERR_OK : kZrqBadSourceName;
}

ZERR rename_source(ZVSourceConfig& config, LONG index, const std::optional<std::string_view>& newName) {
  if (ZERR status = check_name_text(newName)) return status;
  const char* file = config.szDatabaseFile;
  NameList sources;
  if (ZERR status = sources.read(file, kSourcesSection, kSourceListRoom)) return status;
  if (sources.contains(*newName)) return kZrqBadSourceName;
  if (sources.count() == 0) return kZrqNoSource;
  std::string_view found;
  if (ZERR status = sources.existing(index, &found)) return status;
  const std::string oldName(found);
  std::string value;
  if (ZERR status = read_text(file, kSourcesSection, oldName.c_str(), kSourceValueMax, &value)) return status;
  // The new key is written before the old one goes, so a failed write
  // loses nothing.
  const std::string name(*newName);
  if (ZERR status = ZCLSetProfileString(kSourcesSection, name.c_str(), value.c_str(), file)) return status;
  return ZCLDeleteProfileEntry(file, kSourcesSection, oldName.c_str());
}

ZERR add_source(ZVSourceConfig& config, LONG index, const std::optional<std::string_view>& newName) {
  if (index == 0) return ZERR_OK;
  const char* file = config.szDatabaseFile;
  NameList sources;
  if (ZERR status = sources.read(file, kSourcesSection, kSourceListRoom)) return status;
  if (index < 0 || static_cast<size_t>(index) > sources.count() + 1) return kZrqBadIndex;
  if (ZERR status = check_name_text(newName)) return status;
  if (sources.contains(*newName)) return kZrqBadSourceName;
  const std::string name(*newName);
  return ZCLSetProfileString(kSourcesSection, name.c_str(), kNewSourceValue, file);
}

ZERR set_default(ZVSourceConfig& config, DWORD index) {
  if (index > static_cast<DWORD>(kMaxDefaultIndex)) return kZrqBadIndex;
  ParsedSource source;
  if (ZERR status = parse_source(config, static_cast<LONG>(index), IndexRule::kExisting, &source)) return status;
  if ((config.dwfSourceType & (ZRQ_SOURCE_SCAN | ZRQ_SOURCE_DISK)) == 0) return kZrqBadSourceType;
  return ZCLSetProfileString(kDefaultsSection, "DefaultSource32", source.name.c_str(), config.szDatabaseFile);
}

// One of the five fields of a source, or its cached type.
ZERR set_field(ZVSourceConfig& config, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  std::optional<std::string_view> text;
  if (id != ZRQ_SET_dwfSOURCETYPE) {
    text = text_of(value, size);
    if (!text) return ZERR_BAD_POINTER;
    if (!valid_field_text(*text)) return ZERR_BAD_PARAM;
  }
  ParsedSource source;
  if (ZERR status = parse_source(config, index, IndexRule::kExisting, &source)) return status;
  // Rebuilt from the stored fields: a module source shows its ImageSource
  // as field 2, which must not be written over the stored value.
  SourceFields fields = source.stored;
  auto replace = [&](std::string& field, size_t width, auto& cached) {
    field.assign(text->substr(0, width - 1));
    store(cached, field);
  };
  switch (id) {
    case ZRQ_SET_szSOURCEENGINETOKEN:
      replace(fields.token, kTokenField, config.szSourceEngineToken);
      break;
    case ZRQ_SET_szSOURCEENGINEMASTER:
      replace(fields.master, kEngineField, config.szSourceEngineMaster);
      break;
    case ZRQ_SET_szSOURCEENGINESLAVE:
      replace(fields.slave, kEngineField, config.szSourceEngineSlave);
      break;
    case ZRQ_SET_szSOURCESCANNERMAKE:
      replace(fields.make, kScannerField, config.szSourceScannerMake);
      break;
    case ZRQ_SET_szSOURCESCANNERMODEL:
      replace(fields.model, kScannerField, config.szSourceScannerModel);
      break;
    default:
      if (ZERR status = ZCLSETSet(ZVSourceConfigTable(), &config, id, 0, size, 0, 0, value, nullptr)) return status;
      break;
  }
  std::string joined;
  if (ZERR status = join_fields(fields, &joined)) return status;
  return ZCLSetProfileString(kSourcesSection, source.name.c_str(), joined.c_str(), config.szDatabaseFile);
}

// A per-source key, always written to the "|SOURCE|" section of the source.
ZERR set_per_source(ZVSourceConfig& config, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  std::string text;
  if (std::span<char> field = per_source_text_field(config, id); !field.empty()) {
    const std::optional<std::string_view> given = text_of(value, size);
    if (!given) return ZERR_BAD_POINTER;
    if (!valid_field_text(*given)) return ZERR_BAD_PARAM;
    text.assign(given->substr(0, field.size() - 1));
  } else if (id == ZRQ_SET_bSRCHDWRIPCONV || id == ZRQ_SET_bSRCSTGFLTALIGNENABLE ||
             id == ZRQ_SET_bSRCSTGFLTCMPQUALITY) {
    text = number_of(value, size) != 0 ? "True" : "False";
  } else {
    text = std::to_string(number_of(value, size));
  }
  std::string name;
  if (ZERR status = source_name(config, index, IndexRule::kExisting, &name)) return status;
  return ZCLSetProfileString(per_source_section(name).c_str(), per_source_key(id), text.c_str(),
                             config.szDatabaseFile);
}

}  // namespace
}  // namespace zrq::sources

using namespace zrq::sources;

ZERR ZVSourceConfigSet(HANDLE object, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  if (size == 0 || id == 0) return ZERR_BAD_PARAM;
  ZVSourceConfig* config = ZVSourceConfigResolve(object);
  if (config == nullptr) return ZERR_BAD_HANDLE;

  switch (id) {
    case ZRQ_SET_szSOURCEDESC:
      return rename_source(*config, index, text_of(value, size));
    case ZRQ_SET_szSOURCEMOD:
      return add_source(*config, index, text_of(value, size));
    case ZRQ_SET_wSOURCEDEFAULT:
      return set_default(*config, number_of(value, size));
    case ZRQ_SET_szENGINEDESC:
    case ZRQ_SET_szENGINEZPMNAME:
      return kZrqNotImplemented;
    case ZRQ_SET_szDEFAULTFONT:
    case ZRQ_SET_szDEFAULTDRIVERDIR:
      return kZrqNotCapable;
    case ZRQ_SET_szSOURCEENGINEMASTER:
    case ZRQ_SET_szSOURCEENGINESLAVE:
    case ZRQ_SET_szSOURCESCANNERMAKE:
    case ZRQ_SET_szSOURCESCANNERMODEL:
    case ZRQ_SET_dwfSOURCETYPE:
    case ZRQ_SET_szSOURCEENGINETOKEN:
      return set_field(*config, id, index, size, value);
    default:
      break;
  }
  if (per_source_key(id) != nullptr) return set_per_source(*config, id, index, size, value);
  // Everything else is a plain field of the record, checked by the table.
  return ZCLSETSet(ZVSourceConfigTable(), config, id, 0, size, 0, 0, value, nullptr);
}
