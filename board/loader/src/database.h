#pragma once
// The driver database "bpdriver.dat" as the loader reads it: engine
// sections, primitive families ("%s_%d" sections) and, for scanners and
// printers, device sections with their groups. Every value is read as text
// with the profile reader; a missing key reads as "NoEntry".

#include <string>
#include <string_view>

#include "acb/acbwin32.h"

namespace acbloader {

inline constexpr char kNoEntry[] = "NoEntry";
inline constexpr int kMostSections = 9999;

inline constexpr AcbStatus kBadIniSection = 0x70001017;
inline constexpr AcbStatus kBadIniEntry = 0x70001018;
inline constexpr AcbStatus kNoMatchingSection = 0x70001019;

struct PrimitiveEntry {
  WORD base = 0;
  DWORD id = 0;
  DWORD engines = 0;
  std::string file;
};

// A scanner's or printer's entry: its device section and the group section
// that fits the board.
struct DeviceEntry {
  DWORD type_id = 0;
  DWORD model_id = 0;
  bool scsi = false;
  DWORD driver_group = 0;
  std::string driver_file;
  DWORD lca_count = 1;  // 1 or 2
  DWORD lca_ids[2] = {};
  std::string lca_files[2];
};

class Database {
 public:
  explicit Database(std::string path) : path_(std::move(path)) {}

  std::string text(const std::string& section, const char* key, const char* fallback = kNoEntry) const;
  // "%x" and "%d" of a value: its leading digits, 0 for none ("NotUsed").
  DWORD hex(const std::string& section, const char* key, const char* fallback) const;
  DWORD decimal(const std::string& section, const char* key, const char* fallback) const;

  // The engine id of a board model (its "Engine%d" section's "Id").
  AcbStatus engine_id(std::string_view model, WORD* id) const;
  // The first section of a family whose "Engines" share a bit with `bits`.
  AcbStatus primitive(std::string_view family, DWORD bits, PrimitiveEntry* entry) const;
  // The first "<kind>1".. section whose Type begins with the make and whose
  // Model is the model, and its group section for the engine bits.
  AcbStatus device(std::string_view kind, std::string_view make, std::string_view model, DWORD bits,
                   DeviceEntry* entry) const;

 private:
  AcbStatus device_group(const std::string& family, DWORD bits, DeviceEntry* entry) const;
  AcbStatus required(const std::string& section, const char* key, std::string* value) const;

  std::string path_;
};

// The section after a numbered one: the decimal number at the end plus one,
// or "1" appended to a name without one.
std::string next_section(std::string_view name);
bool same_text(std::string_view a, std::string_view b);  // without regard to case

}  // namespace acbloader
