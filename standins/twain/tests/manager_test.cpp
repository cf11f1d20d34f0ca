// The source manager as an application meets it: its states, the sources it
// lists and opens, triplets passed to a source and back, and refusals.

#include <string>
#include <vector>

#include "manager_fixture.h"

namespace {

using twaintest::ManagerTest;
using twaintest::named;

// Every identity GETFIRST and GETNEXT give, in order.
std::vector<TW_IDENTITY> list(DSMENTRYPROC dsm, TW_IDENTITY* app) {
  std::vector<TW_IDENTITY> found;
  TW_IDENTITY identity{};
  TW_UINT16 rc = dsm(app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
  while (rc == TWRC_SUCCESS) {
    found.push_back(identity);
    rc = dsm(app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
  }
  // The loop stops at any answer but success, so this tells the end of the list from a failure. An
  // empty list gives the same answer at MSG_GETFIRST.
  EXPECT_EQ(rc, TWRC_ENDOFLIST);
  return found;
}

TEST_F(ManagerTest, OpeningTheManagerGivesTheApplicationAnId) {
  EXPECT_EQ(open_manager(), TWRC_SUCCESS);
  EXPECT_NE(app_.Id, 0u);
  EXPECT_EQ(open_manager(), TWRC_FAILURE) << "already open";
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  EXPECT_EQ(close_manager(), TWRC_SUCCESS);
  // Closed again, the manager answers only MSG_OPENDSM (and DAT_STATUS).
  TW_IDENTITY identity{};
  // The refusal's condition can still be read although the manager is closed to this application.
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  EXPECT_EQ(close_manager(), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
}

TEST_F(ManagerTest, NullOriginsAndDataAreRefused) {
  // Calls dsm_ directly, because the dsm() helper always passes app_ as the origin.
  EXPECT_EQ(dsm_(nullptr, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_), TWRC_FAILURE);
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
  // A refused open gives no Id, yet the condition is kept for an application that has none.
  EXPECT_EQ(app_.Id, 0u);
  EXPECT_EQ(condition(), TWCC_BADVALUE);
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  // The manager is open by now, so null data is the reason left for refusing; before the open it
  // would be a sequence error.
  for (TW_UINT16 msg : {MSG_GETFIRST, MSG_GETNEXT, MSG_GETDEFAULT, MSG_USERSELECT, MSG_OPENDS, MSG_CLOSEDS}) {
    SCOPED_TRACE(msg);
    EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, msg, nullptr), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
  }
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
  // Without a source to pass it to, an image triplet is refused as a protocol error, not for its
  // null data.
  EXPECT_EQ(dsm(nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADPROTOCOL);
}

TEST_F(ManagerTest, EachSourceIsListedOnceAndWhatIsNoSourceIsNot) {
  install("probe.ds", "PROBE\\probe.ds");
  install("zivra.ds", "ZIVRA\\zivra.ds");
  install("noentry.ds", "noentry.ds");
  ztest::write_file("C:\\WINDOWS\\TWAIN_32\\readme.ds", "not a library\n");
  ztest::write_file("C:\\WINDOWS\\TWAIN_32\\DEEP\\DEEPER\\probe.ds", "two levels down are not looked at\n");
  // The same file by another name is the same source.
  const TW_UINT32 added = add_source_((ztest::output_dir() + "/probe.ds").c_str());
  EXPECT_NE(added, 0u);
  EXPECT_EQ(add_source_(""), 0u);
  // A path that resolves to no file gets Id 0 and is not added to the paths to be listed.
  EXPECT_EQ(add_source_("C:\\WINDOWS\\TWAIN_32\\missing.ds"), 0u);
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  const std::vector<TW_IDENTITY> sources = list(dsm_, &app_);
  // Five candidates are tried: noentry.ds lacks DS_Entry, readme.ds does not load, and the added
  // path resolves to the file already seen through the PROBE link. That leaves two.
  ASSERT_EQ(sources.size(), 2u);
  // The order is that of the folder search, which ListSources does not sort: PROBE comes before
  // ZIVRA, and added paths come last.
  EXPECT_STREQ(sources[0].ProductName, "Probe Source");
  EXPECT_STREQ(sources[1].ProductName, "Zivra Torrent TWAIN Data Src");
  EXPECT_STREQ(sources[1].Manufacturer, "Zivra Image Products");
  // The Id was given when the path was added, before any listing; the listing finds it again by
  // the resolved path.
  EXPECT_EQ(sources[0].Id, added) << "the file's Id, whichever name found it";
  EXPECT_NE(sources[0].Id, sources[1].Id);
  EXPECT_NE(sources[0].Id, app_.Id);
  // Listing again keeps the Ids.
  const std::vector<TW_IDENTITY> again = list(dsm_, &app_);
  ASSERT_EQ(again.size(), 2u);
  // Each listing asks the libraries afresh, but the Ids are kept by path for as long as the
  // manager holds them.
  EXPECT_EQ(again[0].Id, sources[0].Id);
}

TEST_F(ManagerTest, WithoutSourcesThereIsNothingToOpen) {
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  EXPECT_TRUE(list(dsm_, &app_).empty());
  TW_IDENTITY source{};
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_NODS);
  // Neither Id nor name is set, so this asks for the default, and an empty list has none.
  EXPECT_EQ(open_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_NODS);
  // A library without DS_Entry, even named by path, cannot be opened.
  source.Id = add_source_((ztest::output_dir() + "/noentry.ds").c_str());
  // Adding checks only that the file exists. The missing DS_Entry shows at the listing, which
  // drops the file, so its Id matches nothing.
  ASSERT_NE(source.Id, 0u);
  EXPECT_EQ(open_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_NODS);
  source = named("Probe Source");
  EXPECT_EQ(open_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_NODS);
}

TEST_F(ManagerTest, ASourceNamedByAnIdItDoesNotListIsNotReplacedByTheDefault) {
  // Installed so that a default exists: were the unlisted Id passed over, the open below would
  // succeed with this source.
  install("probe.ds", "PROBE\\probe.ds");
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  TW_IDENTITY source{};
  source.Id = add_source_((ztest::output_dir() + "/noentry.ds").c_str());
  EXPECT_EQ(open_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_NODS);
  source = TW_IDENTITY{};
  // Gives the Id of the installed source, as both paths lead to the same built file. The name is
  // left empty, so the Id alone has to find it.
  source.Id = add_source_((ztest::output_dir() + "/probe.ds").c_str());
  EXPECT_EQ(open_source(&source), TWRC_SUCCESS) << "a source added by path opens by its Id";
  EXPECT_STREQ(source.ProductName, "Probe Source");
  EXPECT_EQ(close_source(&source), TWRC_SUCCESS);
}

TEST_F(ManagerTest, TripletsReachTheOpenSourceAndItsAnswersComeBackUnchanged) {
  install("probe.ds", "PROBE\\probe.ds");
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  TW_IDENTITY source = named("Probe Source");
  ASSERT_EQ(open_source(&source), TWRC_SUCCESS);
  EXPECT_NE(source.Id, 0u);
  EXPECT_STREQ(source.Manufacturer, "Zivra Test Bench") << "the source's identity comes back in pData";
  TW_IMAGEINFO info{};
  // Neither success nor failure, so it shows that the return code is handed back as the source
  // gave it.
  EXPECT_EQ(dsm(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_CHECKSTATUS);
  TW_STATUS status{};
  EXPECT_EQ(dsm(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, TWCC_BADCAP) << "the source's own condition code";
  // ToSource set this to success before it passed the triplet on, and the source's TWCC_BADCAP did
  // not change it.
  EXPECT_EQ(condition(), TWCC_SUCCESS) << "the manager's is its own";

  // A second open of the same source is the manager's sequence error.
  TW_IDENTITY again = named("Probe Source");
  // The second open finds a session of this application with the same path that is not closed, and
  // is refused before the library is loaded again.
  EXPECT_EQ(open_source(&again), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  // The manager stays open while a source is.
  EXPECT_EQ(close_manager(), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);

  ASSERT_EQ(close_source(&source), TWRC_SUCCESS);
  // `source` still carries its Id, but the session was removed with the close, so the triplet has
  // no destination.
  EXPECT_EQ(dsm(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
  EXPECT_EQ(close_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
  TW_IDENTITY unknown{};
  unknown.Id = 9999;
  EXPECT_EQ(dsm(&unknown, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
  EXPECT_EQ(close_manager(), TWRC_SUCCESS);
}

TEST_F(ManagerTest, ASourceThatRefusesToOpenIsNotOpen) {
  install("probe.ds", "PROBE\\probe.ds");
  // The probe refuses an application of this name. It is set before the manager opens, because
  // replacing app_ afterwards would lose the Id written into it.
  app_ = twaintest::application_identity("refuse");
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  TW_IDENTITY source = named("Probe Source");
  EXPECT_EQ(open_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_LOWMEMORY) << "the source's condition code";
  TW_STATUS status{};
  // The refused open still filled in source.Id, so this asks under a real Id whose session has
  // been removed again.
  EXPECT_EQ(dsm(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
  // Succeeds only because no session was left behind; an open source would make the manager
  // refuse.
  EXPECT_EQ(close_manager(), TWRC_SUCCESS);
}

TEST_F(ManagerTest, UserSelectTakesTheNamedSourceElseTheDefault) {
  install("probe.ds", "PROBE\\probe.ds");
  install("zivra.ds", "ZIVRA\\zivra.ds");
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  TW_IDENTITY chosen{};
  // Nothing has been selected or opened yet, so the default falls to the head of the list.
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen), TWRC_SUCCESS);
  EXPECT_STREQ(chosen.ProductName, "Probe Source") << "the first listed";
  chosen = named("Zivra Torrent TWAIN Data Src");
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
  // Only the name was filled in, so this value and the Id show that the whole identity came back.
  EXPECT_EQ(chosen.ProtocolMinor, 7);
  EXPECT_NE(chosen.Id, 0u);
  TW_IDENTITY fallback{};
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &fallback), TWRC_SUCCESS);
  EXPECT_STREQ(fallback.ProductName, "Zivra Torrent TWAIN Data Src") << "the last selected is the default";
  // A name that matches nothing is refused, even though a default is set by now.
  TW_IDENTITY missing = named("No Such Source");
  EXPECT_EQ(dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &missing), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_NODS);
}

// zivra.ds opens only with its scanning server; without one it refuses, and
// the manager passes its condition code on.
TEST_F(ManagerTest, TheDataSourceRefusesToOpenWithoutItsServer) {
  install("zivra.ds", "ZIVRA\\zivra.ds");
  ASSERT_EQ(open_manager(), TWRC_SUCCESS);
  // Left blank to ask for the default, which is the one source installed.
  TW_IDENTITY source{};
  EXPECT_EQ(open_source(&source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BUMMER);
  // The identity is written before MSG_OPENDS is passed on, so it comes back from a refused open
  // too.
  EXPECT_STREQ(source.ProductName, "Zivra Torrent TWAIN Data Src");
  TW_UINT32 groups = 0;
  EXPECT_EQ(dsm(&source, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
  EXPECT_EQ(close_manager(), TWRC_SUCCESS);
}

}  // namespace
