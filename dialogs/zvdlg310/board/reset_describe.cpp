// Descriptions of board command script lines by their keyword.

#include "board/reset_describe.h"

#include <strings.h>

#include <array>
#include <string_view>

#include "frame/frame.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

constexpr size_t kPartMost = 79;  // keyword, argument and description buffers hold 80

struct Named {
  std::string_view name;
  UINT stringId;
};

// Each name stands here once, so the order of this table does not matter, unlike that of
// kPrimitives.
constexpr std::array<Named, 22> kKeywords{{
    {"OPEN", 2115},      {"LOADPRIM", 2111},   {"LOADOS", 2116},     {"STARTOS", 2117},    {"DIR", 2118},
    {"SET", 2119},       {"LOADTASK", 2120},   {"STARTTASK", 2121},  {"ACTIVE", 2122},     {"CLEAR", 2123},
    {"UNLOADPRIM", 2124}, {"UNLOADTASK", 2125}, {"SETBORDER", 2126}, {"HALTOS", 2127},     {"REM", 2128},
    {"DIAG", 2129},      {"UPDATE", 2130},     {"LOADFONT", 2131},   {"UNLOADFONT", 2132}, {"LOADFILE", 2133},
    {"UNLOADFILE", 2134}, {"MINGEN", 2157},
}};
static_assert(kKeywords.size() == 22);

// In this order: from SCANNER on, only the argument's first word counts.
constexpr std::array<Named, 22> kPrimitives{{
    {"CLEAN", 2135}, {"FORMID", 2136}, {"SCOMP", 2137}, {"MARK", 2138},    {"PATCH", 2139},   {"IMG1", 2140},
    {"BARRD", 2141}, {"BARPR", 2142},  {"JOBS", 2143},  {"SKEW", 2144},    {"GRAY", 2145},    {"TEXT", 2146},
    {"CHAIN", 2147}, {"TIMER", 2148},  {"LCA", 2149},   {"UART", 2150},    {"SCSI", 2156},    {"IMAGE", 2151},
    {"COMP", 2152},  {"SCANNER", 2153}, {"PRINTER", 2154}, {"CLOCK", 2155},
}};
static_assert(kPrimitives.size() == 22);

bool blank(char c) { return c == ' ' || c == '\t'; }
bool line_end(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// The sizes are compared first because strncasecmp would accept a mere prefix; "IMG" must not
// match "IMG1". Case is ignored.
bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string text_of(UINT id) {
  char text[256] = "";
  LoadStringA(instance(), id, text, sizeof text);
  return text;
}

struct Split {
  std::string keyword;
  std::string argument;
};

// Blanks before the keyword and before the argument are dropped, while those inside or after the
// argument stay. "  LOADTASK 1 abc" followed by a line end gives "LOADTASK" and "1 abc". An empty
// line gives two empty strings.
Split split(const char* line) {
  Split out;
  const char* p = line;
  while (blank(*p)) ++p;
  while (!line_end(*p) && !blank(*p)) out.keyword += *p++;
  while (blank(*p)) ++p;
  while (!line_end(*p)) out.argument += *p++;
  out.keyword.resize(std::min(out.keyword.size(), kPartMost));
  out.argument.resize(std::min(out.argument.size(), kPartMost));
  return out;
}

// The argument's second word: after its first blank, up to the next.
std::string second_word(const std::string& argument) {
  // Only spaces separate words here, not tabs. For "1 task 5", `first` is 1 and `end` is 6, so
  // four characters from position 2 give "task". A single word gives an empty string.
  const size_t first = argument.find(' ');
  if (first == std::string::npos) return "";
  const size_t end = argument.find(' ', first + 1);
  return argument.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
}

std::string primitive(std::string argument) {
  for (const Named& p : kPrimitives) {
    // Once cut, the argument stays cut for the entries that follow. "SCANNER 2" fails against the
    // earlier names as a whole, then becomes "SCANNER" and matches; "CLEAN 2" was already compared
    // uncut and finds nothing.
    if (p.name == "SCANNER") argument = argument.substr(0, argument.find(' '));
    if (same(argument, p.name)) return text_of(p.stringId);
  }
  return "";
}

}  // namespace

std::string describe_line(const char* line) {
  Split parts = split(line);
  // Must come before the text is put together, which takes parts.argument as it stands.
  if (same(parts.keyword, "STARTTASK")) parts.argument = second_word(parts.argument);
  const Named* keyword = nullptr;
  for (const Named& k : kKeywords) {
    if (same(parts.keyword, k.name)) keyword = &k;
  }
  std::string text;
  if (keyword == nullptr) {
    text = text_of(reset::kUndefined);
  } else if (keyword->stringId == reset::kLoadingPrimitive) {
    text = text_of(keyword->stringId) + " \n" + primitive(parts.argument);
    // The line feed just appended ensures that `text` is not empty when back() is called.
    if (text.back() == '\n') text.pop_back();  // no primitive of that name
  } else {
    text = text_of(keyword->stringId) + "\n" + parts.argument;
  }
  // The limit covers the whole description, so the argument's end is lost first: after "Loading
  // File..." and the line feed, 16 characters, 63 remain for it.
  text.resize(std::min(text.size(), kPartMost));
  return text;
}

}  // namespace zvdlg
