// The source's identity, and opening and closing without a scanning server.

#include <string>

#include "source_fixture.h"

namespace {

using twaintest::SourceTest;

// The field's bytes after the text, which must all be zero.
bool zero_after(const char* field, size_t size, const std::string& text) {
  if (std::string(field, text.size()) != text) return false;
  for (size_t i = text.size(); i < size; ++i) {
    if (field[i] != 0) return false;
  }
  return true;
}

TEST_F(SourceTest, IdentityIsCopiedIntoTheCallersRecordKeepingItsId) {
  TW_IDENTITY identity;
  std::memset(&identity, 0xAA, sizeof identity);
  identity.Id = 77;
  EXPECT_EQ(entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_EQ(+identity.Id, 77u);
  EXPECT_EQ(+identity.Version.MajorNum, 1);
  EXPECT_EQ(+identity.Version.MinorNum, 6);
  EXPECT_EQ(+identity.Version.Language, TWLG_USA);
  EXPECT_EQ(+identity.Version.Language, 13);
  EXPECT_EQ(+identity.Version.Country, TWCY_USA);
  EXPECT_TRUE(zero_after(identity.Version.Info, sizeof identity.Version.Info, "Version 1.6"));
  EXPECT_EQ(+identity.ProtocolMajor, 1);
  EXPECT_EQ(+identity.ProtocolMinor, 7);
  EXPECT_EQ(+identity.SupportedGroups, 3u);
  EXPECT_TRUE(zero_after(identity.Manufacturer, 34, "Zivra Image Products"));
  EXPECT_TRUE(zero_after(identity.ProductFamily, 34, "TWAIN"));
  EXPECT_TRUE(zero_after(identity.ProductName, 34, "Zivra Torrent TWAIN Data Src"));
}

TEST_F(SourceTest, AnyCallerMayAskForTheIdentityBeforeAnOpen) {
  for (pTW_IDENTITY origin : {&app_, static_cast<pTW_IDENTITY>(nullptr)}) {
    TW_IDENTITY identity{};
    EXPECT_EQ(entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Zivra Torrent TWAIN Data Src");
  }
  // Even in a later state, and for the application that has it open.
  open_as_app(6);
  TW_IDENTITY identity{};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_STREQ(identity.Manufacturer, "Zivra Image Products");
}

TEST_F(SourceTest, OpenWithoutAScanningServerLeavesTheSourceClosed) {
  TW_IDENTITY source_identity{};
  source_identity.Id = 9;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_identity), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BUMMER);
  EXPECT_EQ(hooks_->State(), 3);
  // No application was kept: the next triplet is refused as before an open.
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
  // A second application may try next.
  TW_IDENTITY other = twaintest::application_identity(6);
  EXPECT_EQ(entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_identity), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BUMMER);
}

// An application that disables after its open failed, as many do after any
// failure, leaves the closed source in state 3, so it can be opened again.
TEST_F(SourceTest, DisableAfterAFailedOpenLeavesTheSourceClosed) {
  TW_IDENTITY source_identity{};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_identity), TWRC_FAILURE);
  TW_USERINTERFACE ui{};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
  EXPECT_EQ(hooks_->State(), 3);
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_identity), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BUMMER) << "not a sequence error";
}

TEST_F(SourceTest, OpenNeedsAnOriginAndTheSourcesIdentity) {
  TW_IDENTITY source_identity{};
  EXPECT_EQ(entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_identity), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BADVALUE);
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BADVALUE);
  EXPECT_EQ(hooks_->State(), 3);
}

TEST_F(SourceTest, CloseForgetsTheApplicationAndItsNotification) {
  open_as_app(4);
  hooks_->SetPendingEvent(MSG_CLOSEDSREQ);
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(hooks_->State(), 3);
  EXPECT_EQ(hooks_->PendingEvent(), MSG_NULL);
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
  // Closing again: nobody has the source open, so the caller is a stranger.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
}

}  // namespace
