#pragma once
// A modeless dialog of the test program holding one control of each sort the
// helpers fill and read, the strings they load, and a record of the warning
// boxes and beeps that the helpers cause.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <win/testing.h>
#include <win/ui/automation.h>
#include <win/ui/picture.h>
#include <windows.h>

#include "pictures.h"
#include "zdhelpers.h"

namespace zdtest {

namespace ui = zwin::automation;

// Controls of the test dialog.
enum : int {
  kDialog = 100,
  kEdit = 201,
  kCombo = 203,       // drop-down list
  kComboEdit = 204,   // drop-down with an edit
  kList = 205,        // multiple selection
  kSingleList = 206,  // single selection
  kCheck1 = 211,
  kCheck2 = 212,
  kCheck3 = 213,
  kRadio1 = 221,
  kRadio2 = 222,
  kRadio3 = 223,
  kStatic = 230,
  kSpin = 240,
  kSpinEdit = 241,
  kTrack = 250,
  kTrackEdit = 251,
  kLevelCombo = 260,
  kMissing = 999,  // no control has this id
};

// Strings of the test program.
enum : UINT {
  kRed = 2001,
  kGreen = 2002,
  kBlue = 2003,
  kGray = 2004,
  kNoString = 2099,
  k79Chars = 3000,
  k80Chars = 3001,
  kWarning = 3002,
};

// The boxes and beeps of one test.
class Boxes {
 public:
  Boxes() {
    zwin_test_message_box_policy(&Boxes::record, this);
    beeps_ = zwin_test_message_beeps(nullptr);
  }
  ~Boxes() { zwin_test_message_box_policy(nullptr, nullptr); }
  const std::vector<std::string>& texts() const { return texts_; }
  size_t count() const { return texts_.size(); }
  DWORD beeps() const { return zwin_test_message_beeps(nullptr) - beeps_; }
  void clear() {
    texts_.clear();
    beeps_ = zwin_test_message_beeps(nullptr);
  }

 private:
  static int record(const char* text, const char*, UINT, void* self) {
    static_cast<Boxes*>(self)->texts_.push_back(text);
    return IDOK;
  }
  std::vector<std::string> texts_;
  DWORD beeps_ = 0;
};

HINSTANCE program();

class HelpersTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND item(int id) const { return GetDlgItem(dialog_, id); }
  std::string text(int id) const { return ui::text(item(id)); }
  void picture(const std::string& name) const;

  HWND dialog_ = 0;
  Boxes boxes_;
};

// The choice table of colours; `ZDChoice` rows end with ZD_END.
// The pairs of the test dialog, whose notifications the dialog hands to the
// pair routines.
extern const ZDSpinPair kPairs[];
extern const ZDChoice kColours[];
extern const ZDChoice kNoChoices[];
extern const ZDChoice kLevels[];

}  // namespace zdtest
