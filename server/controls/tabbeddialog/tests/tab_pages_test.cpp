// The string table of the tabbed settings, as the pages show it.
#include <gtest/gtest.h>

#include <string>

#include "tab_pages.h"

TEST(TabPages, StringTable) {
  const char* captions[] = {"&Deskew",          "&Black Border Removal", "&Shade Removal", "S&peckle Removal",
                            "&Image Filtering", "&Line Removal",         "S&treak Removal", "&Endorsing"};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(ztabbed::string_of(n), captions[n - 1]);
  for (int n = 9; n <= 16; ++n) {
    const std::string text(ztabbed::string_of(n));
    SCOPED_TRACE(n);
    // Equal positions mean that the first carriage return begins a double line break. A text
    // without any would give npos on both sides and pass here, but it fails the next check.
    EXPECT_EQ(text.find("\r\n\r\n"), text.find('\r')) << "a paragraph, an empty line";
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "a closing line break";
    EXPECT_NE(text.find("To "), std::string::npos);
  }
  EXPECT_NE(std::string(ztabbed::string_of(9)).find("referred to as \"skew.\" You can"), std::string::npos);
  EXPECT_NE(std::string(ztabbed::string_of(16)).find("display the  Endorse Properties"), std::string::npos)
      << "two blanks";
  EXPECT_EQ(ztabbed::string_of(0), "");
  EXPECT_EQ(ztabbed::string_of(17), "");
  // One side is a std::string so that the characters are compared; two plain pointers would be
  // compared by address.
  EXPECT_EQ(ztabbed::page_of(6).on[1], std::string("VertLineRemoval"));
  EXPECT_EQ(ztabbed::page_of(8).dialog, 12);
}
