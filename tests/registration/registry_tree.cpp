/*
 * Reads HKEY_CLASSES_ROOT into a map. The walk starts at the empty path, stores each key's values
 * under its upper-case path, then calls itself for the subkeys. A key that cannot be opened is
 * left out with everything below it.
 */
#include "registry_tree.h"

#include <cctype>
#include <vector>

#include "windows.h"

namespace regtest {
namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

Values values_of(HKEY key) {
  Values values;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD name_size = sizeof name;
    DWORD type = 0;
    std::vector<BYTE> data(4096);
    DWORD data_size = static_cast<DWORD>(data.size());
    if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, data.data(), &data_size) != ERROR_SUCCESS) break;
    // The number before the colon is the registry type: a REG_DWORD gives "4:" and then its four
    // raw bytes.
    values[upper(std::string(name, name_size))] =
        std::to_string(type) + ":" + std::string(reinterpret_cast<const char*>(data.data()), data_size);
  }
  return values;
}

void walk(const std::string& path, Tree& tree) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  if (!path.empty()) tree[upper(path)] = values_of(key);
  // Names are collected first so that the key is closed before the descent, which keeps one key
  // open at a time.
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, size);
  }
  RegCloseKey(key);
  for (const std::string& child : children) walk(path.empty() ? child : path + "\\" + child, tree);
}

}  // namespace

Tree classes_root() {
  Tree tree;
  walk("", tree);
  return tree;
}

}  // namespace regtest
