#pragma once
// The driver loaded as a host loads it, through libisishost, over the
// scripted board module, with the recording driver next in its chain.

#include <memory>
#include <string>

#include "isis_fixture.h"
#include "isishost.h"
#include "win/system.h"
#include "win/testing.h"

namespace isistest {

class EntryTest : public IsisTest {
 protected:
  void SetUp() override {
    IsisTest::SetUp();
    std::string error;
    library_ = isishost::DriverLibrary::load(ztest::output_dir() + "/ZvrScan.pxn", &error);
    ASSERT_NE(library_, nullptr) << error;
    zwin_test_message_box_policy(&EntryTest::box, this);
  }
  void TearDown() override {
    driver_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
    library_.reset();
    IsisTest::TearDown();
  }
  // An instance; chained to the recording driver when `chained`.
  isishost::DriverInstance& driver(bool chained = true) {
    driver_ = std::make_unique<isishost::DriverInstance>(library_->entry());
    EXPECT_EQ(driver_->created(), 0);
    if (chained) {
      EXPECT_EQ(driver_->chain(next_.link()), 0);
    } else {
      EXPECT_EQ(driver_->send(SCAN_DRV_LOAD), 0);
    }
    return *driver_;
  }
  // An instance with its session open.
  isishost::DriverInstance& opened(bool chained = true) {
    isishost::DriverInstance& d = driver(chained);
    EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
    next_.clear();
    clear_log();
    return d;
  }
  static int box(const char* text, const char* caption, UINT, void* context) {
    static_cast<EntryTest*>(context)->boxes_.push_back(std::string(caption) + ": " + text);
    return IDOK;
  }

  std::unique_ptr<isishost::DriverLibrary> library_;
  std::unique_ptr<isishost::DriverInstance> driver_;
  isishost::RecordingDriver next_;
  std::vector<std::string> boxes_;
};

}  // namespace isistest
