#pragma once
// Mutations of INI text for bounded fuzz runs of the readers of settings
// files: lines repeated, dropped, cut or run together, values made long,
// numeric, negative or empty, and bytes that INI and list parsers care about.

#include <random>
#include <string>
#include <vector>

namespace ztest {

inline std::string mutate_ini(const std::string& text, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty()) lines.emplace_back();
  const int edits = 1 + static_cast<int>(pick(6));
  for (int e = 0; e < edits; ++e) {
    std::string& line = lines[pick(lines.size())];
    const size_t eq = line.find('=');
    switch (pick(9)) {
      case 0:  // repeat a line elsewhere
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size() + 1)), std::string(line));
        break;
      case 1:  // drop a line
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size())));
        if (lines.empty()) lines.emplace_back();
        break;
      case 2:  // a long value
        if (eq != std::string::npos) line = line.substr(0, eq + 1) + std::string(200 + pick(400), 'v');
        break;
      case 3: {  // a value parsers of numbers and lists care about
        static const char* kValues[] = {"-1", "0", "2147483647", "-2147483648", "99999999999", "",
                                        "|||||||||", "||||", "0x10", "True", "Null", "  spaced  ", "\"\""};
        if (eq != std::string::npos) line = line.substr(0, eq + 1) + kValues[pick(std::size(kValues))];
        break;
      }
      case 4: {  // a byte of meaning somewhere in the line
        static const char kBytes[] = {'[', ']', '=', '|', ';', '\r', '\0', '\x1a', '\xb3', '\xff', ' '};
        line.insert(pick(line.size() + 1), 1, kBytes[pick(sizeof kBytes)]);
        break;
      }
      case 5:  // cut the line
        line.resize(pick(line.size() + 1));
        break;
      case 6:  // a section number out of range or repeated
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size() + 1)),
                     "[SCANNER" + std::to_string(pick(80)) + "]");
        break;
      case 7:  // two lines run together
        if (lines.size() > 1) {
          const size_t i = pick(lines.size() - 1);
          lines[i] += lines[i + 1];
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
        break;
      default:  // a long line of one byte
        line = std::string(1000 + pick(4000), "=[|x"[pick(4)]);
        break;
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace ztest
