#pragma once
// The firmware description files the wizard reads: one per edition of the
// machine ("<first four letters of the edition>fw.ini"), each with
// [CVNFlashWizard] Format "1" and sections "Scanner 1", "Scanner 2" ... that
// name a model (Model, Internal, Parity) and its files (Bootcode,
// Firmware, ASIC1, ASIC2, ASIC3, relative to the file's folder; ";" is an
// empty value).

#include <stdexcept>
#include <string>
#include <vector>

namespace flashwiz {

// An error that ends the program (its text goes to the box).
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Entry {
  std::string model, internal, parity, bootcode, firmware, asic1, asic2, asic3;
  long mask_bit = 0;  // the edition of the file it came from
};

struct Descriptions {
  std::string directory;             // where the files were found
  std::vector<std::string> files;    // their paths
  std::vector<Entry> entries;        // at most 100
};

inline constexpr size_t kMostEntries = 100;

// The name of an edition's description file.
std::string description_file_name(const std::string& edition);

// Finds the files of the editions `names` (bit, edition name), lowest bit
// first, in the current directory, or for the first file that is not
// there in "Zivra200.ini" [Defaults] Directory, and reads their entries.
// Throws FatalError: "Unable to find <path>", "Unable to read file <path>.
// File has bad internal format.", and "Internal error (5)" when no entry
// names a model.
Descriptions read_descriptions(const std::vector<std::pair<long, std::string>>& editions,
                               const std::string& current_directory);

}  // namespace flashwiz
