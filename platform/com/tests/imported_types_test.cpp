// A type library that refers to an interface another library defines: the
// interface is found through it, but its registration stays the owner's.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "win/com/typeinfo.h"
#include "windows.h"

namespace {

using namespace zwin::com;

constexpr IID kSharedIid = {0x5D0C1101, 0x2A3B, 0x4C5D, {0x9E, 0x0F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x01}};
constexpr GUID kOwnerLib = {0x5D0C1100, 0x2A3B, 0x4C5D, {0x9E, 0x0F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x00}};
constexpr GUID kUserLib = {0x5D0C1200, 0x2A3B, 0x4C5D, {0x9E, 0x0F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x10}};
constexpr IID kUserIid = {0x5D0C1201, 0x2A3B, 0x4C5D, {0x9E, 0x0F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x11}};
constexpr CLSID kUserClass = {0x5D0C1202, 0x2A3B, 0x4C5D, {0x9E, 0x0F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x12}};

constexpr MemberInfo kPing[] = {{1, "Ping", DISPATCH_METHOD}};
// The owner's description of the interface. It shares its id and member table with the user's
// version below and differs in name.
constexpr TypeDescription kShared{TKIND_INTERFACE, kSharedIid, "IShared", nullptr, TYPEFLAG_FDUAL, kPing};
constexpr const TypeDescription* kOwnerTypes[] = {&kShared};
constexpr LibraryDescription kOwner{kOwnerLib, "OwnerLib", "Owner", 1, 0, kOwnerTypes};

// The user's own name for the shared interface, as a library that imports
// it under another name declares it.
constexpr TypeDescription kSharedHere{TKIND_INTERFACE, kSharedIid, "ZvrShared", nullptr, TYPEFLAG_FDUAL, kPing};
constexpr TypeDescription kUserDefault{TKIND_DISPATCH, kUserIid, "_User", nullptr, TYPEFLAG_FDISPATCHABLE};
// The order matters: the test asks for entry 1 and expects the shared interface there.
constexpr ImplementedInfo kImplemented[] = {{&kUserDefault, IMPLTYPEFLAG_FDEFAULT}, {&kSharedHere, 0}};
constexpr TypeDescription kClass{TKIND_COCLASS, kUserClass, "User", nullptr, TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
// The shared interface is left out of this list and appears just among the imports, which is what
// separates a library's own types from borrowed ones.
constexpr const TypeDescription* kUserTypes[] = {&kUserDefault, &kClass};
constexpr const TypeDescription* kUserImports[] = {&kSharedHere};
constexpr LibraryDescription kUser{kUserLib, "UserLib", "User", 1, 0, kUserTypes, nullptr, kUserImports};

// MEMBERID_NIL asks for the name of the type itself rather than of one of its members. The caller
// owns the returned string, so it is copied and then freed.
std::string type_name(ITypeInfo* info) {
  BSTR name = nullptr;
  EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  std::string text = ansi_from_bstr(name);
  SysFreeString(name);
  return text;
}

// Gives the library id that the registry records for an interface, or nullopt when the key or its
// value is absent, so tests can tell an owner from no registration.
std::optional<std::string> interface_owner(REFIID iid) {
  const std::string key = "Interface\\" + guid_text(iid) + "\\TypeLib";
  HKEY h = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
  char value[128] = {};
  // One byte is held back from the zeroed buffer, so the text stays terminated whatever is stored.
  DWORD size = sizeof value - 1;
  // A null value name reads the key's default value.
  const LONG read = RegQueryValueExA(h, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  return read == ERROR_SUCCESS ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ImportedTypes, AreFoundThroughTheLibraryButNotAmongItsTypes) {
  ITypeLib* lib = type_library(kUser);
  ASSERT_NE(lib, nullptr);
  // The two are the user's default interface and its class.
  EXPECT_EQ(lib->GetTypeInfoCount(), 2u) << "the imported interface is not one of the library's own";
  ITypeInfo* shared = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kSharedIid, &shared), S_OK);
  // Found under the importing library's own name for it, not the owner's "IShared".
  EXPECT_EQ(type_name(shared), "ZvrShared");
  shared->Release();

  // The class lists it among the interfaces it implements.
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kUserClass, &cls), S_OK);
  HREFTYPE ref = 0;
  ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
  ITypeInfo* implemented = nullptr;
  ASSERT_EQ(cls->GetRefTypeInfo(ref, &implemented), S_OK);
  EXPECT_EQ(type_name(implemented), "ZvrShared");
  implemented->Release();
  cls->Release();
  lib->Release();

  ITypeInfo* direct = type_info(kUser, kSharedHere);
  ASSERT_NE(direct, nullptr);
  // The type information must lead back to this very description, not to a copy or to the owner's
  // table.
  EXPECT_EQ(description_of(direct), &kSharedHere);
  direct->Release();
}

TEST(ImportedTypes, StayRegisteredByTheirOwnerWhateverTheOrder) {
  ITypeLib* owner = type_library(kOwner);
  ITypeLib* user = type_library(kUser);
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(user, nullptr);
  const std::string owner_id = guid_text(kOwnerLib);
  // Both orders run because a later registration could overwrite the interface's entry: with the
  // user second, a library that also registered its imports would replace the owner's id. Each
  // pass removes both libraries, so the second starts without entries from the first.
  for (bool owner_first : {true, false}) {
    SCOPED_TRACE(owner_first ? "owner registered first" : "user registered first");
    ITypeLib* first = owner_first ? owner : user;
    ITypeLib* second = owner_first ? user : owner;
    ASSERT_EQ(RegisterTypeLib(first, u"/first.dll", nullptr), S_OK);
    ASSERT_EQ(RegisterTypeLib(second, u"/second.dll", nullptr), S_OK);
    EXPECT_EQ(interface_owner(kSharedIid), owner_id);
    EXPECT_EQ(interface_owner(kUserIid), guid_text(kUserLib)) << "the user's own interface is registered";
    // The user goes first in both passes, while the owner is still registered, so that a removal
    // reaching too far would show up in the next check.
    ASSERT_EQ(UnRegisterTypeLib(kUserLib, 1, 0, 0, SYS_WIN32), S_OK);
    EXPECT_EQ(interface_owner(kSharedIid), owner_id) << "the user's removal leaves the owner's interface";
    EXPECT_EQ(interface_owner(kUserIid), std::nullopt);
    ASSERT_EQ(UnRegisterTypeLib(kOwnerLib, 1, 0, 0, SYS_WIN32), S_OK);
    // The entry disappears with its owner's removal.
    EXPECT_EQ(interface_owner(kSharedIid), std::nullopt);
  }
  user->Release();
  owner->Release();
}

}  // namespace
