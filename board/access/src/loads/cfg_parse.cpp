// Parsing of the board configuration strings and the board model table.

#include "cfg_parse.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "../backends/backend.h"

namespace acbaccess {
namespace {

// Turns one configuration string into a checked CfgRecord. parse_cfg_text splits it at blanks,
// reads the two numbers strictly, cuts and upper-cases the names, reads options on request and
// looks the model up in a fixed table; the caller's record is assigned only once all of that has
// passed. log_start_of then derives the log's file and byte limit from the options. Tokens are
// views into the input text, while the record holds copies.
struct Model {
  std::string_view name;
  DWORD type;
};

constexpr std::array<Model, 12> kModels{{
    {"TX3000", 1}, {"TX6000", 2}, {"TX3060", 3}, {"TX2000", 4}, {"TX2050", 5}, {"TX3080", 6},
    {"TX3010", 7}, {"TX1200", 8}, {"TX1600", 9}, {"TX6020", 10}, {"TX3090", 11}, {"TX3095", 12},
}};
static_assert(kModels.size() == 12);

// Longer names are cut to these lengths, not refused.
constexpr size_t kEngineChars = 8;
constexpr size_t kModelChars = 19;
constexpr size_t kLogNameChars = 99;

std::vector<std::string_view> tokens_of(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r";
  std::vector<std::string_view> tokens;
  // Runs of blanks are skipped whole, so no token is ever empty; options_of relies on this when it
  // takes a token's first character.
  for (size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    size_t end = text.find_first_of(kBlanks, at);
    tokens.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(kBlanks, end);
  }
  return tokens;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole token in hexadecimal; nothing for another character or a value
// past 32 bits.
std::optional<DWORD> strict_hex(std::string_view token) {
  if (token.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : token) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
    // Checked after each digit, so the 64-bit value cannot wrap: "100000000" is refused at its
    // ninth digit, while leading zeros do no harm.
    if (value > std::numeric_limits<DWORD>::max()) return std::nullopt;
  }
  return static_cast<DWORD>(value);
}

// The value of the token's leading hexadecimal digits (0 for none).
DWORD leading_hex(std::string_view token) {
  DWORD value = 0;
  for (char c : token) {
    int d = hex_digit(c);
    if (d < 0) break;
    // Unlike strict_hex, this keeps the low 32 bits of a long number and stops quietly at a
    // foreign character: "1Fz" gives 0x1F and "0x40" gives 0.
    value = value * 16 + static_cast<DWORD>(d);
  }
  return value;
}

// An optional "-", an optional "+", then decimal digits only.
std::optional<LONG> strict_decimal(std::string_view token) {
  bool negative = !token.empty() && token.front() == '-';
  if (negative) token.remove_prefix(1);
  // The order of the two signs matters: "-+5" reads as -5, but "+-5" is refused.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The limit applies before the sign, so the accepted range is -2147483647 to 2147483647.
    if (value > std::numeric_limits<LONG>::max()) return std::nullopt;
  }
  return static_cast<LONG>(negative ? -value : value);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Options left to right from `at`: T goes on, L with its three values ends
// them, anything else ends them.
CfgOptions options_of(const std::vector<std::string_view>& tokens, size_t at) {
  CfgOptions options;
  for (; at < tokens.size(); ++at) {
    char first = tokens[at].front();
    // Only the first letter counts, so any token starting with T sets the option.
    if (first == 'T' || first == 't') {
      options.environment = true;
      continue;
    }
    // L needs three more tokens; with fewer, log stays false and the scan ends.
    if ((first == 'L' || first == 'l') && at + 3 < tokens.size()) {
      options.log_name = std::string(tokens[at + 1].substr(0, kLogNameChars));
      options.log_kilobytes = leading_hex(tokens[at + 2]);
      // The level keeps its low 16 bits: "12345" gives 0x2345.
      options.log_level = static_cast<WORD>(leading_hex(tokens[at + 3]));
      options.log = true;
    }
    // A T placed after L and its values is never reached.
    break;
  }
  return options;
}

}  // namespace

DWORD model_type(std::string_view model) {
  std::string name = upper(model);
  for (const Model& m : kModels)
    if (m.name == name) return m.type;
  // The table's codes start at 1, which leaves 0 free to mean unknown.
  return 0;
}

AcbStatus parse_cfg_text(std::string_view text, bool with_options, CfgRecord& out) {
  if (text.empty()) return kBadParameter;
  std::vector<std::string_view> tokens = tokens_of(text);
  if (tokens.size() < 4) return kBadConfiguration;
  std::optional<DWORD> io_base = strict_hex(tokens[2]);
  std::optional<LONG> irq = strict_decimal(tokens[3]);
  // Zero is refused for both numbers, while a negative IRQ such as -1 passes.
  if (!io_base || *io_base == 0 || !irq || *irq == 0) return kBadConfiguration;
  CfgRecord record;
  record.engine = upper(tokens[0].substr(0, kEngineChars));
  record.model = upper(tokens[1].substr(0, kModelChars));
  record.io_base = *io_base;
  record.irq = *irq;
  if (with_options) record.options = options_of(tokens, 4);
  record.board_type = model_type(record.model);
  if (record.board_type == 0) return kBadConfiguration;
  out = std::move(record);
  return 0;
}

LogStart log_start_of(const CfgOptions& options) {
  constexpr DWORD kMostKilobytes = std::numeric_limits<DWORD>::max() / 1024;
  // The pointer refers to the string inside options, so the result is valid only while options
  // lives and its log_name is unchanged.
  LPCSTR file = options.log_name.empty() || options.log_name.front() == '0' ? nullptr : options.log_name.c_str();
  // Capped at 4194303 so that multiplying by 1024 stays within 32 bits; the largest limit is
  // 4294966272 bytes.
  DWORD kilobytes = options.log_kilobytes < kMostKilobytes ? options.log_kilobytes : kMostKilobytes;
  return {file, kilobytes * 1024};
}

}  // namespace acbaccess
