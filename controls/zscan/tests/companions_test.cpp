// The companion connection between the scan control and the companion
// stand-ins: binding by name on announcement and from a form file, by the
// slot properties, refusals, withdrawal, and what each side receives.

#include "test_files.h"
#include "win/ocx.h"
#include "win/testing.h"
#include "zrq310.h"
#include "zscan_fixture.h"

namespace zscantest {
namespace {

class Companions : public ZScanForm {
 protected:
  // A form file: the scan controls, each naming View1 in DisplayCtl1, then
  // the view.
  void load(const std::vector<std::string>& scans, const char* view_name = "View1", bool view_first = false) {
    const std::string view = std::string("begin ") + view_name + " ZVIEW.ZviewCtrl.1 10 80 28 28\nend\n";
    std::string text = "ZVFORM 1\n";
    if (view_first) text += view;
    int left = 10;
    for (const std::string& scan : scans) {
      text += "begin " + scan + " ZSCAN.ZscanCtrl.1 " + std::to_string(left) + " 10 28 28\n";
      text += "  DisplayCtl1 = \"View1\"\nend\n";
      left += 40;
    }
    if (!view_first) text += view;
    std::string error;
    ASSERT_EQ(form_->load_text(text, &error), S_OK) << error;
  }
};

struct Boxes {
  int count = 0;
  static int record(const char*, const char*, UINT, void* context) {
    ++static_cast<Boxes*>(context)->count;
    return IDOK;
  }
};

TEST_F(Companions, AViewNamedInASlotIsBoundWhenItIsSited) {
  load({"Scan1"});
  form_->set_user_mode(TRUE);
  const LONG view = long_of("View1", u"Dispatch");
  const LONG scan = number_of("Scan1");
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), view);
  EXPECT_EQ(long_of("View1", u"ScanControl"), scan);
  EXPECT_EQ(text_of("View1", u"Received"), "PrivateScanDispatch=" + std::to_string(scan) + ";")
      << "no PrivateEngine for a binding by announcement";
  // Saved with the container, the slot keeps the name.
  const std::string saved = form_->save_text();
  EXPECT_NE(saved.find("DisplayCtl1 = \"View1\""), std::string::npos) << saved;
  ASSERT_TRUE(form_->remove("View1"));
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), 0);
}

TEST_F(Companions, AViewInNoSlotBindsNothingAndReportsNothing) {
  Boxes boxes;
  zwin_test_message_box_policy(&Boxes::record, &boxes);
  load({"Scan1"}, "Other");
  form_->set_user_mode(TRUE);
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), 0);
  EXPECT_EQ(long_of("Other", u"ScanControl"), 0);
  EXPECT_EQ(text_of("Other", u"Received"), "");
  ASSERT_TRUE(form_->remove("Other"));
  zwin_test_message_box_policy(nullptr, nullptr);
  EXPECT_EQ(boxes.count, 0);
  EXPECT_EQ(error_log(), "");
}

// The first scan control in form order binds the view; the second refuses
// with 20118, which ends the view's announcement: the third is never told.
TEST_F(Companions, TwoScanControlsNamingOneView) {
  load({"Scan1", "Scan2", "Scan3"});
  form_->set_user_mode(TRUE);
  const LONG view = long_of("View1", u"Dispatch");
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), view);
  EXPECT_EQ(long_of("Scan2", u"DisplayCtl1"), 0);
  EXPECT_EQ(long_of("Scan3", u"DisplayCtl1"), 0);
  EXPECT_EQ(long_of("View1", u"ScanControl"), number_of("Scan1"));
}

// With the view loaded first, each scan control binds it by name as it
// loads: the first does, the second's refusal (20118) fails nothing.
TEST_F(Companions, TwoScanControlsLoadedAfterTheirView) {
  load({"Scan1", "Scan2"}, "View1", true);
  form_->set_user_mode(TRUE);
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), long_of("View1", u"Dispatch"));
  EXPECT_EQ(long_of("Scan2", u"DisplayCtl1"), 0);
  EXPECT_EQ(long_of("View1", u"ScanControl"), number_of("Scan1"));
  EXPECT_EQ(error_log(), "") << "the load reported nothing";
}

TEST_F(Companions, SlotPropertiesBindRefuseAndUnbind) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  create("ViewA", "ZVIEW.ZviewCtrl.1");
  create("ViewB", "ZVIEW.ZviewCtrl.1");
  form_->set_user_mode(TRUE);
  const LONG a = long_of("ViewA", u"Dispatch");
  const LONG b = long_of("ViewB", u"Dispatch");
  const LONG scan = number_of("Scan1");
  EXPECT_EQ(put("Scan1", u"DisplayCtl1", long_value(a)), 0);
  EXPECT_EQ(long_of("ViewA", u"ScanControl"), scan);
  EXPECT_EQ(put("Scan1", u"DisplayCtl1", long_value(b)), 20118);
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), a);
  EXPECT_EQ(long_of("ViewB", u"ScanControl"), 0);
  // The view refuses a second scan control's binding too.
  EXPECT_EQ(put("Scan1", u"DisplayCtl2", long_value(a)), 20118);
  EXPECT_EQ(put("Scan1", u"DisplayCtl1", long_value(0)), 0);
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), 0);
  EXPECT_EQ(long_of("ViewA", u"ScanControl"), 0);
  EXPECT_EQ(text_of("ViewA", u"Received"),
            "PrivateScanDispatch=" + std::to_string(scan) + ";PrivateScanDispatch=0;");
  // A number that names no live control.
  EXPECT_EQ(put("Scan1", u"DisplayCtl1", long_value(0x7FFF1234)), 20198);
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl1"), 0);
}

TEST_F(Companions, TheImageProcessingSlotSendsTheSessionWhenPutOnly) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  create("Imgp1", "ZIMGP.ZimgpCtrl.1");
  form_->set_user_mode(TRUE);
  const LONG imgp = long_of("Imgp1", u"Dispatch");
  const LONG scan = number_of("Scan1");
  EXPECT_EQ(put("Scan1", u"ImageProcCtl", long_value(imgp)), 0);
  const std::string received = text_of("Imgp1", u"Received");
  const std::string prefix = "PrivateScanDispatch=" + std::to_string(scan) + ";PrivateEngine=";
  ASSERT_EQ(received.rfind(prefix, 0), 0u) << received;
  const LONG session = std::stol(received.substr(prefix.size()));
  DWORD timeout = 0;
  EXPECT_EQ(ZVGetSetting(static_cast<HANDLE>(session), 0x10010015, &timeout, sizeof timeout), 0)
      << "the scan control's live session";
  // The unit goes to the bound image-processing control.
  EXPECT_EQ(put("Scan1", u"Unit", short_value(1)), 0);
  EXPECT_NE(text_of("Imgp1", u"Received").find("PrivateUnit=1;"), std::string::npos);
}

TEST_F(Companions, AnnouncedImageProcessingControlGetsNoSession) {
  std::string error;
  ASSERT_EQ(form_->load_text("ZVFORM 1\nbegin Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28\n  ImageProcCtl = \"Imgp1\"\nend\n"
                             "begin Imgp1 ZIMGP.ZimgpCtrl.1 60 10 28 28\nend\n",
                             &error),
            S_OK)
      << error;
  form_->set_user_mode(TRUE);
  EXPECT_EQ(long_of("Scan1", u"ImageProcCtl"), long_of("Imgp1", u"Dispatch"));
  EXPECT_EQ(text_of("Imgp1", u"Received").find("PrivateEngine"), std::string::npos);
}

TEST_F(Companions, APrintControlInAViewSlotIsRefusedWith422) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  create("Print1", "ZPRINT.ZprintCtrl.1");
  form_->set_user_mode(TRUE);
  const LONG number = number_of("Print1");
  EXPECT_EQ(put("Scan1", u"DisplayCtl2", long_value(number)), 422);
  EXPECT_EQ(long_of("Scan1", u"DisplayCtl2"), 0);
}

TEST_F(Companions, CompanionPrivateProperties) {
  create("View1", "ZVIEW.ZviewCtrl.1");
  Held view = get("View1");
  form_->set_user_mode(TRUE);
  Answer read;
  invoke(read, view, u"PrivateScanDispatch", DISPATCH_PROPERTYGET);
  EXPECT_EQ(read.number(), 394);
  Answer name;
  invoke(name, view, u"PrivateControlName", DISPATCH_PROPERTYGET);
  EXPECT_EQ(name.str(), "View1");
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  EXPECT_EQ(text_of("Scan1", u"PrivateControlName"), "Scan1");
  // A companion announcing itself with no slot for it hears 20048.
  const LONG number = long_of("View1", u"Dispatch");
  EXPECT_EQ(put("Scan1", u"PrivateConnectNotify", long_value(number)), 20048);
  EXPECT_EQ(put("Scan1", u"PrivateDisconnect", long_value(number)), 20047);
  EXPECT_EQ(put("Scan1", u"PrivateDisconnect", long_value(0)), 20048);
}

}  // namespace
}  // namespace zscantest
