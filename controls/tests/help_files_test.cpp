// Each control's type library names its help file, for the library and for
// every type in it, as a browser that offers help on a member reads it.

#include <gtest/gtest.h>

#include <string>

#include "win/codepage.h"
#include "win/com/automation.h"
#include "win/com/typeinfo.h"
#include "windows.h"

namespace {

std::string take(BSTR text) {
  std::string out = text != nullptr ? zwin::com::ansi_from_bstr(text) : std::string("(none)");
  SysFreeString(text);
  return out;
}

TEST(ControlTypeLibraries, NameTheirHelpFiles) {
  struct Case {
    const char* library;
    const char* help_file;
  } cases[] = {{ZV_ZSCAN_OCX, "zscan.HLP"},
               {ZV_ZVIEW_OCX, "zview.HLP"},
               {ZV_ZPRINT_OCX, "zprnt.hlp"},
               {ZV_ZIMGP_OCX, "zimgp.hlp"},
               {ZV_ZFORM_OCX, "zform.hlp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLib(zwin::ansi_to_wide(c.library).c_str(), &lib), S_OK);
    BSTR file = nullptr;
    ASSERT_EQ(lib->GetDocumentation(-1, nullptr, nullptr, nullptr, &file), S_OK);
    EXPECT_EQ(take(file), c.help_file);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(0, &info), S_OK);
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, nullptr, nullptr, &file), S_OK);
    EXPECT_EQ(take(file), c.help_file);
    info->Release();
    lib->Release();
  }
}

}  // namespace
