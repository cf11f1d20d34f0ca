// dspkmod.zpm loaded by name: its settings, and command 1 on drawn pages
// against the image library's own speck removal.

#include "border_pages.h"
#include "ipl/cleanup.h"
#include "test_files.h"
#include "zpm310.h"

namespace {

using namespace bordertest;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// A page with three specks of 1x1, 2x2 and 3x2 pixels, a 4x4 blot and a line.
const Rows kPage = {
    "..............................",
    "..#...........................",
    "..........##..................",
    "..........##.........####.....",
    ".....................####.....",
    "....###..............####.....",
    "....###..............####.....",
    "..............................",
    "..############################",
    "..............................",
};

class Despeckle : public testing::Test {
 protected:
  void SetUp() override {
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"),
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/dspkmod.zpm").c_str(), nullptr, &module_), 0);
  }
  void TearDown() override {
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    IPLClose(nullptr, nullptr);
  }
  ZERR set(DWORD id, DWORD value) { return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, 0, value, 4); }
  DWORD value_of(DWORD id) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(&v), 4), 0) << std::hex << id;
    return v;
  }
  // Command 1 on the page; the page afterwards.
  Rows run(const Rows& rows, ZERR expected = 0) {
    EXPECT_EQ(set(ZPM_SET_IMAGE, descriptor_of(rows)), 0);
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), expected);
    const DWORD out = value_of(ZPM_SET_IMAGE);
    Rows after = rows_of_descriptor(out);
    DeleteImageDesc(out);
    return after;
  }
  ZPMHandle module_ = 0;
};

TEST_F(Despeckle, SettingsAndTheirLimits) {
  char text[80] = "";
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0, ptr(text), sizeof text), 0);
  EXPECT_STREQ(text, "Despeckle Zivra Process Module DLL");
  EXPECT_EQ(value_of(0x5001), 0u);
  EXPECT_EQ(value_of(0x5002), 2u);
  EXPECT_EQ(value_of(0x5003), 2u);
  EXPECT_EQ(value_of(0x5004), 0u);
  EXPECT_EQ(set(0x5002, 0), ZERR_BAD_VALUE);
  EXPECT_EQ(set(0x5003, 101), ZERR_BAD_VALUE);
  EXPECT_EQ(set(0x5004, 3), ZERR_READ_ONLY);
}

TEST_F(Despeckle, DisabledThePageStays) {
  EXPECT_EQ(run(kPage), kPage);
  EXPECT_EQ(value_of(0x5004), 0u);
}

TEST_F(Despeckle, SpecksUpToTheSizesGoAndTheCountIsTheLibrarys) {
  struct Case {
    DWORD width, height;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{2, 3}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ASSERT_EQ(set(0x5001, 1), 0);
    ASSERT_EQ(set(0x5002, c.width), 0);
    ASSERT_EQ(set(0x5003, c.height), 0);
    const Rows after = run(kPage);
    // The library on its own, on the same page with the same sizes.
    const HIPLIMAGE peer = image_of(kPage);
    DWORD removed = 0, candidates = 0, ms = 0;
    ASSERT_EQ(IPLDespeckle(peer, nullptr, 1, 0, static_cast<LONG>(c.width), static_cast<LONG>(c.height), 0, nullptr,
                           &removed, &candidates, &ms),
              0);
    EXPECT_EQ(value_of(0x5004), removed);
    EXPECT_EQ(after, rows_of_image(peer));
    IPLImageClose(peer);
    // The line is above every size; the blot stays unless it fits.
    EXPECT_EQ(after[8], kPage[8]);
    const bool blot_fits = c.width >= 4 && c.height >= 4;
    EXPECT_EQ(after[4].substr(21, 4), blot_fits ? "...." : "####");
  }
}

TEST_F(Despeckle, CountsAreThoseOfTheSizes) {
  ASSERT_EQ(set(0x5001, 1), 0);
  ASSERT_EQ(set(0x5002, 2), 0);
  ASSERT_EQ(set(0x5003, 2), 0);
  const Rows after = run(kPage);
  EXPECT_EQ(value_of(0x5004), 2u);  // the 1x1 and the 2x2
  EXPECT_EQ(after[1], std::string(30, '.'));
  EXPECT_EQ(after[2], std::string(30, '.'));
  EXPECT_EQ(after[5].substr(4, 3), "###");  // 3x2 stays
}

}  // namespace
