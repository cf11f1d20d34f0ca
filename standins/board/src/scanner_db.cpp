// The profile of a scanner from a scanner database file of INI form.

#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "acbboard/scanner.h"

namespace acbboard {
namespace {

using Section = std::map<std::string, std::string>;

// Blank text gives an empty string. The carriage return is in the set because getline leaves it on
// lines with CRLF endings, where it would spoil the comparisons of names and values.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Keys are kept upper-cased: INI keys match without regard to case.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return text;
}

// The sections in file order.
std::vector<std::pair<std::string, Section>> read_sections(const std::string& file) {
  std::vector<std::pair<std::string, Section>> sections;
  std::ifstream in(file);
  std::string name;
  bool first = true;
  // A file that cannot be opened fails the first getline, so it gives no sections rather than an
  // error.
  for (std::string line; std::getline(in, line); first = false) {
    // An editor's UTF-8 byte-order mark is no part of the first line.
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    line = trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // In "[AB]" the closing bracket is at 3, so two characters are taken. Without a closing
      // bracket npos - 1 is still huge, and the rest of the line becomes the name.
      name = upper(line.substr(1, line.find(']') - 1));
      sections.emplace_back(name, Section{});
      continue;
    }
    const size_t equals = line.find('=');
    // Lines ahead of the first section header have nowhere to go; the test on the name also keeps
    // sections.back() off an empty vector.
    if (equals == std::string::npos || name.empty()) continue;
    // The split is at the first equals sign, so a value may contain more of them. A repeated key
    // keeps its last value, while sections of the same name stay separate entries.
    sections.back().second[upper(trimmed(line.substr(0, equals)))] = trimmed(line.substr(equals + 1));
  }
  return sections;
}

// How the scanners of a make name themselves: the vendor text, and the
// product text around the database's model.
struct Identification {
  const char* type;
  const char* vendor;
  const char* before;
  const char* after;
};
constexpr Identification kIdentifications[] = {
    {"FUJITSU", "FUJITSU", "M", ""},
    {"KODAK", "KODAK", "IL Scanner ", ""},
    {"RICOH", "RICOH", "", ""},
    {"XEROX", "XEROX", "DocuImage", "S"},
};

void identify(ScannerProfile* profile) {
  // Reads make_text and model_text, so both must be set before the call. A make outside the table
  // keeps these plain texts; XEROX with model 510 gives the product text DocuImage510S.
  profile->vendor_text = profile->make_text;
  profile->product_text = profile->model_text;
  for (const Identification& id : kIdentifications) {
    if (!same(profile->make_text, id.type)) continue;
    profile->vendor_text = id.vendor;
    profile->product_text = id.before + profile->model_text + id.after;
  }
}

ScannerRoad road_of(const std::string& type) {
  if (same(type, "FUJITSU")) return ScannerRoad::kFujitsu;
  if (same(type, "KODAK")) return ScannerRoad::kKodak;
  if (same(type, "RICOH")) return ScannerRoad::kRicoh;
  if (same(type, "DUNMORE")) return ScannerRoad::kDunmore;
  if (same(type, "PANASONIC")) return ScannerRoad::kPanasonic;
  return ScannerRoad::kPlain;
}

}  // namespace

bool profile_from_database(const std::string& file, const std::string& make, const std::string& model,
                           ScannerKind kind, ScannerProfile* profile) {
  // The first matching section in file order wins, and without a match the profile stays
  // untouched. The subscript makes a missing key read as empty text.
  for (auto& [name, keys] : read_sections(file)) {
    if (!same(keys["BASALTMAKE"], make) || !same(keys["BASALTMODEL"], model)) continue;
    profile->kind = kind;
    profile->make_text = keys["TYPE"];
    profile->model_text = keys["MODEL"];
    // The zero in front turns a missing number into 0, where stoul would throw on empty text. The
    // base is ten, so "017" is still 17.
    profile->loader_make = static_cast<uint16_t>(std::stoul("0" + keys["TYPEID"]));
    profile->loader_model = static_cast<uint16_t>(std::stoul("0" + keys["MODELID"]));
    profile->road = road_of(profile->make_text);
    profile->back_side = same(keys["SCANOPTION"].substr(0, 6), "DUPLEX");
    identify(profile);
    return true;
  }
  return false;
}

bool parse_scanner_items(const std::string& text, std::map<uint16_t, ItemSetting>* items) {
  // Settings gather here first, and the caller's map changes only once the whole text has parsed;
  // a bad part leaves it as it was. Each part reads item=value, then optionally /capability, then
  // optionally /minimum/maximum.
  std::map<uint16_t, ItemSetting> taken;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(";,", at);
    if (end == std::string::npos) end = text.size();
    const std::string part = trimmed(text.substr(at, end - at));
    at = end + 1;
    if (part.empty()) continue;
    const char* p = part.c_str();
    char* next = nullptr;
    // Base 0 takes decimal, 0x hexadecimal and leading-zero octal. An unmoved end pointer means
    // there was no number, and the equals sign must follow the item directly.
    const unsigned long item = std::strtoul(p, &next, 0);
    if (next == p || *next != '=' || item > 0xFFFF) return false;
    p = next + 1;
    ItemSetting value;
    value.value = static_cast<uint32_t>(std::strtoul(p, &next, 0));
    if (next == p) return false;
    if (*next == '/') {
      p = next + 1;
      value.capable = true;
      value.capability = static_cast<uint32_t>(std::strtoul(p, &next, 0));
      if (next == p) return false;
      if (*next == '/') {
        p = next + 1;
        value.ranged = true;
        value.minimum = static_cast<uint32_t>(std::strtoul(p, &next, 0));
        if (next == p || *next != '/') return false;
        p = next + 1;
        value.maximum = static_cast<uint32_t>(std::strtoul(p, &next, 0));
        if (next == p) return false;
      }
    }
    if (*next != '\0') return false;
    ItemSetting& kept = taken[static_cast<uint16_t>(item)];
    // A later setting that names no capability inherits the earlier one: "5=1/3;5=2" ends with
    // value 2 and capability 3.
    if (!value.capable && kept.capable) {
      value.capable = true;
      value.capability = kept.capability;
    }
    kept = value;
  }
  for (auto& [item, value] : taken) {
    ItemSetting& kept = (*items)[item];
    // The same inheritance, now from what the caller's map already held for the item.
    if (!value.capable && kept.capable) {
      value.capable = true;
      value.capability = kept.capability;
    }
    kept = value;
  }
  return true;
}

bool make_of_model(const std::string& file, uint16_t model, uint16_t preferred, uint16_t* make) {
  bool found = false;
  for (auto& [name, keys] : read_sections(file)) {
    // An empty model number must be skipped here, since the added zero would make it match model
    // 0.
    if (keys["MODELID"].empty() || std::stoul("0" + keys["MODELID"]) != model) continue;
    const auto type = static_cast<uint16_t>(std::stoul("0" + keys["TYPEID"]));
    // The first match stands unless a later one has the preferred make. With the model under makes
    // 1 and 2, preferring 2 gives 2, and preferring 9 gives 1.
    if (!found || type == preferred) *make = type;
    found = true;
    if (type == preferred) break;
  }
  return found;
}

}  // namespace acbboard
