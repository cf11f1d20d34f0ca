// Loading the filters from the INI lists: the built-in filters, the lists
// and how they end, labels and names cut, the file-dialog text, failures
// that leave nothing loaded, and switching the active filter.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ipl/formats.h"
#include "stg_support.h"
#include "test_files.h"
#include "win/handles.h"
#include "win/testing.h"

namespace {

using stgtest::Session;
using stgtest::write_ini;

// The answers about whichever filter is active, gathered so that a test can check its label and
// its kind together.
struct Active {
  std::string label;
  BOOL document;
  BOOL disk;
};

// Nothing is cached: each call asks the session again and describes the filter active at that
// moment. The 12 bytes for the label hold 11 characters and the terminator.
Active active(const Session& s) {
  return {s.text(STG_SET_szLabel, 12), static_cast<BOOL>(s.number(STG_SET_bDocFilter)),
          static_cast<BOOL>(s.number(STG_SET_bDiskFilter))};
}

TEST(StorageRefresh, EmptySectionsGiveTheThreeBuiltInFiltersWithMemActive) {
  write_ini("", "");
  Session s;
  ASSERT_EQ(s.refresh(), 0);
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 3u);
  EXPECT_EQ(s.number(STG_SET_uActiveFilter), 0u);
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "MEM");
  EXPECT_EQ(s.text(STG_SET_szStgDllName, 13), "ZMEM32.FLT");
  EXPECT_EQ(s.number(STG_SET_bDocFilter), 0u);
  EXPECT_EQ(s.number(STG_SET_bDiskFilter), 0u);
  const char* labels[] = {"MEM", "BMP", "EMS"};
  // The label and similar settings follow the active index, so walking the index from 0 to 2 reads
  // out the loaded list in its order.
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(s.set(STG_SET_uActiveFilter, i), 0);
    EXPECT_EQ(s.text(STG_SET_szLabel, 12), labels[i]);
  }
  // Only file filters get an entry. MEM and EMS have none, although EMS is the active filter at
  // this point.
  EXPECT_EQ(s.text(STG_SET_szFileOpenDlgFilter, 255), "BMP Files(*.BMP)|*.BMP|All Files(*.*)|*.*|");
}

TEST(StorageRefresh, FileDialogTextOfARealisticIniFile) {
  write_ini(stgtest::kStorageList, stgtest::kDocumentList);
  Session s;
  ASSERT_EQ(s.refresh(), 0);
  // One document filter, one TIFF storage filter and the three built-ins make 5, in that order:
  // document filters first, then the listed storage filters, then the built-ins.
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 5u);
  EXPECT_EQ(s.text(STG_SET_szFileOpenDlgFilter, 255),
            "MTIFF Files(*.TIF)|*.TIF|TIFF Files(*.TIF)|*.TIF|BMP Files(*.BMP)|*.BMP|All Files(*.*)|*.*|");
  // Filter 0 is the document filter; its page filter's names come with it.
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "MTIFF");
  EXPECT_EQ(s.number(STG_SET_bDocFilter), 1u);
  EXPECT_EQ(s.number(STG_SET_bDiskFilter), 1u);
  EXPECT_EQ(s.text(STG_SET_szDocDllName, 13), "ZTIFD32.FLT");
  EXPECT_EQ(s.text(STG_SET_szStgDllName, 13), "ZTIFF32.FLT");
  EXPECT_EQ(s.text(STG_SET_szDocDefExt, 4), "TIF");
  EXPECT_EQ(s.text(STG_SET_szStgDefExt, 4), "TIF");
  EXPECT_EQ(s.number(STG_SET_dwDocVersion), 0x100u);
  EXPECT_EQ(s.number(STG_SET_dwStgVersion), 0x100u);
}

TEST(StorageRefresh, AnEmptyKeyEndsTheList) {
  // Keys are read by rising number until one is empty or absent. StgFlt2 is empty, so StgFlt3 is
  // never reached, and without a DocFlt1 the DocFlt2 line is not reached either. That leaves 1 + 3
  // = 4 filters.
  write_ini("StgFlt1=TIFF,ZTIFF32.FLT\r\nStgFlt2=\r\nStgFlt3=MORE,ZTIFF32.FLT\r\n",
            "DocFlt2=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\r\n");
  Session s;
  ASSERT_EQ(s.refresh(), 0);
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 4u) << "TIFF and the built-ins; no document filter";
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "TIFF");
}

TEST(StorageRefresh, LabelsAndLibraryNamesAreCut) {
  // ZPROBE12.FLT has 12 characters: the rest of the listed name is cut away.
  write_ini("StgFlt1=ABCDEFGHIJKLMNOP, ZPROBE12.FLTXYZ\r\n", "");
  Session s;
  ASSERT_EQ(s.refresh(), 0);
  // The listed label has 16 letters, of which 11 fit beside the terminator. The library name below
  // is cut to 12 characters in the same way, and the blank after the comma is dropped.
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "ABCDEFGHIJK");
  EXPECT_EQ(s.text(STG_SET_szStgDllName, 13), "ZPROBE12.FLT");
  // The probe knows no version (0) and no extension (the label's first 3).
  EXPECT_EQ(s.number(STG_SET_dwStgVersion), 0u);
  // The probe answers with an empty extension, so ABC is taken from the label, and the file-dialog
  // text below is built from the same three letters.
  EXPECT_EQ(s.text(STG_SET_szStgDefExt, 4), "ABC");
  EXPECT_EQ(s.number(STG_SET_bDiskFilter), 1u);
  EXPECT_EQ(s.text(STG_SET_szFileOpenDlgFilter, 255),
            "ABCDEFGHIJK Files(*.ABC)|*.ABC|BMP Files(*.BMP)|*.BMP|All Files(*.*)|*.*|");
}

// A refresh that fails leaves nothing loaded and every library and
// descriptor given back.
TEST(StorageRefresh, AFailedRefreshLeavesNothingLoaded) {
  struct Case {
    const char* what;
    std::string storage;
    std::string document;
    ZERR want;
  };
  const Case cases[] = {
      {"a storage key without its comma", "StgFlt1=TIFF ZTIFF32.FLT\r\n", stgtest::kDocumentList, STG_ERR_NO_FILTER},
      {"a document key with one comma", stgtest::kStorageList, "DocFlt1=MTIFF,ZTIFD32.FLT\r\n", STG_ERR_NO_FILTER},
      {"a library without StorageProc", "StgFlt1=TIFF,ZTIFF32.FLT\r\nStgFlt2=NONE,ZNOPROC.FLT\r\n",
       stgtest::kDocumentList, STG_ERR_NO_ENTRY},
      {"a document library without DocProc", stgtest::kStorageList, "DocFlt1=BAD,ZTIFF32.FLT,ZTIFF32.FLT\r\n",
       STG_ERR_NO_ENTRY},
      {"a library that does not exist", "StgFlt1=TIFF,ZTIFF32.FLT\r\nStgFlt2=GONE,ZGONE.FLT\r\n",
       stgtest::kDocumentList, -31738},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Good lists are loaded first, so that the failing refresh has filters to lose. It does not
    // fall back on them: the count drops to 0.
    write_ini(stgtest::kStorageList, stgtest::kDocumentList);
    Session s;
    ASSERT_EQ(s.refresh(), 0);
    const DWORD loaded = zwin_handle_count();
    // Rewriting the INI file does nothing to a session by itself; the new lists count from its
    // next refresh.
    write_ini(c.storage, c.document);
    EXPECT_EQ(s.refresh(), c.want);
    EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 0u);
    EXPECT_LT(zwin_handle_count(), loaded) << "the libraries of the first load are gone";
    ImageDesc image = 0;
    // Even the built-in memory filter, which needs no library from the lists, cannot be used after
    // a failed refresh.
    EXPECT_EQ(STG_ImageCreate(s, nullptr, "MEM", FALSE, &image), STG_ERR_NOT_LOADED);
    // Loading the good lists again gives back exactly the first state.
    write_ini(stgtest::kStorageList, stgtest::kDocumentList);
    EXPECT_EQ(s.refresh(), 0);
    EXPECT_EQ(zwin_handle_count(), loaded) << "nothing of the failed load stayed behind";
  }
}

TEST(StorageRefresh, AFilterPathThatFillsItsBufferFails) {
  // The slash and 254 letters make a path of 255 characters. Both lists are empty, so the path
  // alone causes the failure, and it keeps even the built-ins from loading.
  write_ini("", "", "/" + std::string(254, 'p'));
  Session s;
  EXPECT_EQ(s.refresh(), ZERR_BUFFER_SMALL);
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 0u);
}

// Adds each piece of debug output to the std::string passed as context. That string has to outlive
// the sink, so the test takes the sink out again as soon as the refresh is done.
void collect(const char* text, void* context) { *static_cast<std::string*>(context) += text; }

// 15 storage records hold the INI file's filters and the three built-in ones:
// the INI filters beyond 12 are passed over and named. (Filters that are no
// file filters, so the file-dialog text stays short.)
TEST(StorageRefresh, StorageFiltersBeyondTheRecordsArePassedOverByName) {
  std::string lines;
  // 15 listed filters and 3 built-ins would need 18 records. The built-ins keep their three, so T1
  // to T12 are loaded and T13 to T15 are passed over.
  for (int n = 1; n <= 15; ++n) lines += "StgFlt" + std::to_string(n) + "=T" + std::to_string(n) + ",ZEMS32.FLT\r\n";
  write_ini(lines, "");
  std::string said;
  zwin_test_debug_output_sink(collect, &said);
  Session s;
  // Too many filters is no error: the refresh succeeds, and the debug output is the only place
  // that names those left out.
  EXPECT_EQ(s.refresh(), 0);
  zwin_test_debug_output_sink(nullptr, nullptr);
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 15u);
  // Without document filters the index counts storage records directly: 0 to 11 are T1 to T12, and
  // 12 to 14 are MEM, BMP and EMS.
  ASSERT_EQ(s.set(STG_SET_uActiveFilter, 11), 0);
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "T12");
  ASSERT_EQ(s.set(STG_SET_uActiveFilter, 12), 0);
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "MEM");
  ASSERT_EQ(s.set(STG_SET_uActiveFilter, 14), 0);
  EXPECT_EQ(s.text(STG_SET_szLabel, 12), "EMS");
  for (const char* label : {"T13", "T14", "T15"}) EXPECT_NE(said.find(label), std::string::npos) << said;
  EXPECT_EQ(said.find("T12 "), std::string::npos);
}

TEST(StorageRefresh, AFileDialogTextBeyondItsBufferFails) {
  std::string lines;
  // An entry such as "D10 Files(*.TIF)|*.TIF|" takes 23 characters, so 15 of them come to more
  // than 300, while the other tests read this text with a size of 255.
  for (int n = 1; n <= 15; ++n) lines += "DocFlt" + std::to_string(n) + "=D" + std::to_string(n) + ",ZTIFD32.FLT,ZTIFF32.FLT\r\n";
  write_ini("", lines);
  const DWORD before = zwin_handle_count();
  Session s;
  // A session holds a handle of its own before any filter is loaded, as the last check shows, so
  // the failed refresh is measured against this count and not the one before it.
  const DWORD opened = zwin_handle_count();
  EXPECT_EQ(s.refresh(), ZERR_BUFFER_SMALL) << "15 entries of 23 characters";
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 0u);
  EXPECT_EQ(zwin_handle_count(), opened);
  EXPECT_GT(opened, before);
}

TEST(StorageRefresh, SelectingAFilterByIndex) {
  write_ini(stgtest::kStorageList,
            "DocFlt1=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\r\nDocFlt2=OTHER, ZTIFD32.FLT, ZTIFF32.FLT\r\n");
  Session s;
  // The first write of setting 2 loads the filters.
  ASSERT_EQ(s.set(STG_SET_uActiveFilter, 2), 0);
  // Two document filters, TIFF and the three built-ins make 6, so the valid indexes are 0 to 5.
  // Document filters take the lowest ones, which puts TIFF at 2.
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 6u);
  EXPECT_EQ(active(s).label, "TIFF");
  EXPECT_FALSE(active(s).document) << "index 2 is the first storage filter";
  EXPECT_TRUE(active(s).disk);
  ASSERT_EQ(s.set(STG_SET_uActiveFilter, 1), 0);
  EXPECT_EQ(active(s).label, "OTHER");
  EXPECT_TRUE(active(s).document);
  EXPECT_EQ(s.set(STG_SET_uActiveFilter, 6), ZERR_BAD_PARAM) << "not below the count";
  EXPECT_EQ(s.number(STG_SET_uActiveFilter), 1u) << "a refused index changes nothing";
  EXPECT_EQ(s.set(STG_SET_uActiveFilterMax, 1), ZERR_READ_ONLY);
}

TEST(StorageRefresh, EachFilterKeepsItsOwnCompressionAndFormatFlags) {
  write_ini(stgtest::kStorageList, stgtest::kDocumentList);
  Session s;
  ASSERT_EQ(s.refresh(), 0);
  ASSERT_TRUE(s.activate("TIFF"));
  DWORD writable = 0;
  // Read this way the setting is a mask of the codes the active filter can write. The s.number
  // reads further down give back the one code chosen.
  ASSERT_EQ(STG_GetSetting(s, STG_SET_dwfCompression, -1, sizeof writable, &writable), 0);
  EXPECT_NE(writable & ZGCOMPG4, 0u);
  EXPECT_EQ(writable & ZGCOMPREE, 0u) << "only codes the filter writes";
  EXPECT_EQ(s.set(STG_SET_dwfCompression, ZGCOMPREE), ZERR_NOT_CAPABLE);
  EXPECT_EQ(s.set(STG_SET_dwfCompression, ZGCOMPG4 | ZGCOMPRAW), ZERR_NOT_CAPABLE) << "one code";
  ASSERT_EQ(s.set(STG_SET_dwfCompression, ZGCOMPG4), 0);
  // The two filters get different flags, 0x8 here and 0x2 for BMP, so a value shared between them
  // would be noticed after a switch.
  ASSERT_EQ(s.set(STG_SET_dwfCompFormat, 0x8), 0);
  ASSERT_TRUE(s.activate("BMP"));
  // BMP was never given a code in this test. Reading ZGCOMPRAW shows that the G4 set for TIFF did
  // not carry over.
  EXPECT_EQ(s.number(STG_SET_dwfCompression), DWORD{ZGCOMPRAW});
  ASSERT_EQ(s.set(STG_SET_dwfCompFormat, 0x2), 0);
  ASSERT_TRUE(s.activate("TIFF"));
  // Switching back restores both values set for TIFF, so activating a filter neither resets its
  // settings nor takes on those of the filter left.
  EXPECT_EQ(s.number(STG_SET_dwfCompression), DWORD{ZGCOMPG4});
  EXPECT_EQ(s.number(STG_SET_dwfCompFormat), 0x8u);
  ASSERT_TRUE(s.activate("BMP"));
  EXPECT_EQ(s.number(STG_SET_dwfCompFormat), 0x2u);
}

}  // namespace
