#pragma once
// The editions the machine is set up for: the values of HKEY_LOCAL_MACHINE
// "Software\Zivra\Osprey\OEM", each an edition name with its mask (a decimal
// number), read once on first use.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace flashctl {

inline constexpr char kOemKey[] = "Software\\Zivra\\Osprey\\OEM";
inline constexpr char kNoOem[] = "error: OEM code not found";

class OemTable {
 public:
  // The OR of every edition's mask.
  LONG Mask();
  // The name of the first edition whose mask is `mask`, else kNoOem.
  std::string NameFor(LONG mask);

 private:
  void load();
  static constexpr size_t kMostRows = 99;
  std::vector<std::pair<std::string, LONG>> rows_;
  LONG mask_ = 0;
  bool loaded_ = false;
};

}  // namespace flashctl
