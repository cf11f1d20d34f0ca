#pragma once
// The classes root of the registry as it stands, every key with its values.

#include <map>
#include <string>

namespace regtest {

// Value name -> type and data, as text.
using Values = std::map<std::string, std::string>;
// Key path ("CLSID\{...}\InprocServer32") -> its values; a path's letters
// are upper case, as the registry compares them.
using Tree = std::map<std::string, Values>;

Tree classes_root();

}  // namespace regtest
