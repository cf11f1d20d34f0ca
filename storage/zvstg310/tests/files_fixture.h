#pragma once
// A session with the TIFF file filter, the multi-page TIFF document filter
// and the built-ins loaded, and pages written through it: each page a
// bitonal picture told apart by its seed, copied from a one-page source file
// into the page the write mode opened.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stg_support.h"

namespace stgtest {

inline constexpr uint32_t kWidth = 100;  // not a multiple of 8
inline constexpr uint32_t kHeight = 37;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest();

  // A one-page uncompressed source file of the seed's picture.
  std::string source(int seed);
  // Opens the output with STG_CreateDoc, copies the seed's picture into it as
  // G4 and closes it again. *pages is the running count.
  ZERR write_page(const std::string& name, DWORD page, DWORD mode, int seed, DWORD* pages);
  // A document of these pages, appended one by one.
  void make_document(const std::string& name, const std::vector<int>& seeds);
  // The seed of every page of a file as libtiff decodes it (-1 for a page
  // that matches none of 0..9).
  std::vector<int> seeds_in(const std::string& name);

  std::unique_ptr<Session> session;
};

}  // namespace stgtest
