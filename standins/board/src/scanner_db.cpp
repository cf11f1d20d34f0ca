// The profile of a scanner from a scanner database file of INI form.

#include <strings.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "acbboard/scanner.h"

namespace acbboard {
namespace {

using Section = std::map<std::string, std::string>;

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
  for (std::string line; std::getline(in, line);) {
    line = trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      name = upper(line.substr(1, line.find(']') - 1));
      sections.emplace_back(name, Section{});
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || name.empty()) continue;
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
  return ScannerRoad::kPlain;
}

}  // namespace

bool profile_from_database(const std::string& file, const std::string& make, const std::string& model,
                           ScannerKind kind, ScannerProfile* profile) {
  for (auto& [name, keys] : read_sections(file)) {
    if (!same(keys["BASALTMAKE"], make) || !same(keys["BASALTMODEL"], model)) continue;
    profile->kind = kind;
    profile->make_text = keys["TYPE"];
    profile->model_text = keys["MODEL"];
    profile->loader_make = static_cast<uint16_t>(std::stoul("0" + keys["TYPEID"]));
    profile->loader_model = static_cast<uint16_t>(std::stoul("0" + keys["MODELID"]));
    profile->road = road_of(profile->make_text);
    profile->back_side = same(keys["SCANOPTION"].substr(0, 6), "DUPLEX");
    identify(profile);
    return true;
  }
  return false;
}

bool make_of_model(const std::string& file, uint16_t model, uint16_t preferred, uint16_t* make) {
  bool found = false;
  for (auto& [name, keys] : read_sections(file)) {
    if (keys["MODELID"].empty() || std::stoul("0" + keys["MODELID"]) != model) continue;
    const auto type = static_cast<uint16_t>(std::stoul("0" + keys["TYPEID"]));
    if (!found || type == preferred) *make = type;
    found = true;
    if (type == preferred) break;
  }
  return found;
}

}  // namespace acbboard
