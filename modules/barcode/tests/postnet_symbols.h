#pragma once
// POSTNET codes for the tests: the tall and short bars of a code as zint
// draws it, or from the USPS bar table, standing on a common bottom line.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "symbols.h"

namespace bartest {

// Tall (true) and short bars of a code, as zint's dump gives them (two
// rows: the tall parts, then every bar).
inline std::vector<bool> zint_postnet(const std::string& digits) {
  const std::string command = "zint -b 40 --dump -d " + digits;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string rows[2];
  char line[4096];
  for (std::string& row : rows) {
    if (pipe == nullptr || fgets(line, sizeof line, pipe.get()) == nullptr) return {};
    for (const char* p = line; *p; ++p) {
      if (!std::isxdigit(static_cast<unsigned char>(*p))) continue;
      const int v = std::stoi(std::string(1, *p), nullptr, 16);
      for (int b = 3; b >= 0; --b) row.push_back((v >> b) & 1 ? '1' : '0');
    }
  }
  std::vector<bool> tall;
  for (size_t i = 0; i < rows[1].size(); ++i) {
    if (rows[1][i] == '1') tall.push_back(i < rows[0].size() && rows[0][i] == '1');
  }
  return tall;
}

// The USPS table: the tall bars of each digit (weights 7 4 2 1 0), framed.
inline std::vector<bool> usps_postnet(const std::string& digits) {
  static const char* const kBars[] = {"11000", "00011", "00101", "00110", "01001",
                                      "01010", "01100", "10001", "10010", "10100"};
  std::vector<bool> tall{true};
  for (char d : digits) {
    for (const char* b = kBars[d - '0']; *b; ++b) tall.push_back(*b == '1');
  }
  tall.push_back(true);
  return tall;
}

struct BarStyle {
  int width = 6, pitch = 14, tall = 38, shorter = 15;
};

// The bars standing on a common bottom line.
inline Page postnet_page(const std::vector<bool>& bars, const BarStyle& s) {
  Page p(static_cast<int>(bars.size()) * s.pitch, s.tall);
  for (size_t i = 0; i < bars.size(); ++i) {
    const int h = bars[i] ? s.tall : s.shorter;
    p.fill(static_cast<int>(i) * s.pitch, s.tall - h, s.width, h);
  }
  return p;
}

}  // namespace bartest
