#pragma once
// The dynamic symbols of a built library or program, read from its file
// without loading it.

#include <optional>
#include <set>
#include <string>

namespace regtest {

struct DynamicSymbols {
  std::set<std::string> defined;   // what the file exports
  std::set<std::string> imported;  // what it takes from the libraries it needs
};

// Empty when the file is not a 64-bit ELF file or cannot be read.
std::optional<DynamicSymbols> dynamic_symbols(const std::string& file);

}  // namespace regtest
