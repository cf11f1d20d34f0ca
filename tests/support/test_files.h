#pragma once
// Small file helpers for tests, working in the test's own ZIVRA_ROOT.

#include <string>

namespace ztest {

// The native path of a Windows path (the platform's mapping).
std::string native(const std::string& windows_path);

// Writes a whole file (creating its folders); the path may be Windows or native.
void write_file(const std::string& path, const std::string& bytes);

// Reads a whole file; empty when it does not exist.
std::string read_file(const std::string& path);

bool file_exists(const std::string& path);

// The folder of the built libraries and programs.
std::string output_dir();

}  // namespace ztest
