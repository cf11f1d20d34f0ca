// The code tables of the module's settings and the ISIS values.

#include "conversions.h"

#include <cstring>
#include <iterator>

#include "string_table.h"

namespace zvrscan {

namespace {

// Translates between the module's one-bit codes and the values ISIS uses, by searching small
// constant tables in either direction. No row holds a 0 on either side, so 0 can mean "no match"
// both ways. Paper sizes take a second step, from code to string id to the text in the string
// table, while scan types and feeder words are computed.
struct CodePair {
  DWORD code;
  LONG value;
};

// The bits have a gap: 256 has no row and converts to 0. A capability of 0x28 holds the codes 8
// and 32, so 200 and 300 dpi.
constexpr CodePair kDpi[] = {{1, 75},    {2, 100},   {4, 150},    {8, 200},     {16, 240},  {32, 300},
                             {64, 400},  {128, 600}, {512, 180},  {1024, 360},  {2048, 720}};
constexpr CodePair kBps[] = {{1, 1}, {2, 4}, {4, 8}};
constexpr CodePair kSpp[] = {{1, 1}, {2, 3}};
// Paper code bits and their name ids.
constexpr CodePair kPaper[] = {
    {1, 6003},        {2, 6004},        {4, 6005},         {8, 6006},         {16, 6007},        {32, 6008},
    {64, 6002},       {128, 6000},      {256, 6009},       {512, 6010},       {1024, 6011},      {2048, 6012},
    {4096, 6013},     {8192, 6014},     {0x4000, 6015},    {0x8000, 6001},    {0x10000, 6016},   {0x20000, 6017},
    {0x40000, 6018},  {0x80000, 6019},  {0x100000, 6022},  {0x200000, 6023},  {0x400000, 6021},  {0x800000, 6024},
    {0x1000000, 6025}, {0x2000000, 6020}};
static_assert(std::size(kPaper) == 26, "one row per paper size code");

constexpr UINT kFirstNamed = 6000;
// Lower than the highest id in kPaper: code 0x100000 converts to id 6022, yet paper_name refuses
// it.
constexpr UINT kLastNamed = 6021;
constexpr int kNameSize = 64;

template <size_t N>
LONG value_of(const CodePair (&table)[N], DWORD code) {
  for (const CodePair& p : table) {
    if (p.code == code) return p.value;
  }
  return 0;
}

template <size_t N>
DWORD code_of(const CodePair (&table)[N], LONG value) {
  for (const CodePair& p : table) {
    if (p.value == value) return p.code;
  }
  return 0;
}

}  // namespace

LONG dpi_of_code(DWORD code) { return value_of(kDpi, code); }
DWORD code_of_dpi(LONG dpi) { return code_of(kDpi, dpi); }
LONG bps_of_code(DWORD code) { return value_of(kBps, code); }
DWORD code_of_bps(LONG bps) { return code_of(kBps, bps); }
LONG spp_of_code(DWORD code) { return value_of(kSpp, code); }
DWORD code_of_spp(LONG spp) { return code_of(kSpp, spp); }
UINT paper_id_of_code(DWORD code) { return static_cast<UINT>(value_of(kPaper, code)); }
DWORD code_of_paper_id(UINT id) { return code_of(kPaper, static_cast<LONG>(id)); }

// The buffer is emptied first, so callers may test name[0] instead of the result.
bool paper_name(DWORD code, char* name, int size) {
  if (size > 0) name[0] = '\0';
  const UINT id = paper_id_of_code(code);
  if (id < kFirstNamed || id > kLastNamed) return false;
  return load_text(id, name, size) > 0;
}

// An empty name matches nothing, since a text of length 0 is skipped before the comparison.
DWORD code_of_paper_name(const char* name) {
  for (UINT id = kFirstNamed; id <= kLastNamed; ++id) {
    char text[kNameSize] = "";
    if (load_text(id, text, kNameSize) > 0 && std::strcmp(text, name) == 0) return code_of_paper_id(id);
  }
  return 0;
}

// Duplex decides alone; the source counts only when duplex is 0.
LONG scan_type_of(LONG duplex, DWORD source) {
  if (duplex != 0) return 4;
  if (source == 1) return 2;
  if (source == 2 || source == 8) return 3;
  return -1;
}

DWORD source_of_scan_type(LONG scanType) {
  // Unsigned, so that a negative type such as -1 also lands above 4 and gives all ones.
  const auto type = static_cast<DWORD>(scanType);
  if (type > 4) return 0xFFFFFFFFu;
  return type == 2 ? 1 : 2;
}

// Collects the feeder bits of each source bit: sources 3 gives 2 | 0x10001 = 0x10003. Bits other
// than 1 and 2 add nothing.
LONG feeder_of(DWORD sources) {
  DWORD feeder = 0;
  for (int bit = 0; bit < 32; ++bit) {
    const DWORD value = sources & (1u << bit);
    if (value == 1) feeder |= 2;
    if (value == 2) feeder |= 0x10001;
  }
  return static_cast<LONG>(feeder);
}

}  // namespace zvrscan
