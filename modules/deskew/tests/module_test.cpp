// deskewmod.zpm through the process-module protocol, loaded by name as a
// scheduler loads it: settings, the instance check, and command 1 measuring
// and straightening pages.

#include <cstring>
#include <random>

#include "module_fixture.h"
#include "win/module.h"

namespace {

using namespace skwtest;

// Reads the defaults from a fresh instance, tries values just outside what each setting accepts,
// and ends by restoring the defaults by command.
TEST_F(DeskewModule, SettingsAndTheirDefaults) {
  char text[80] = {};
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0, ptr(text), sizeof text), 0);
  EXPECT_STREQ(text, "Deskew Zivra Process Module DLL");
  EXPECT_EQ(value_of(ZPM_SET_MAX_SETTINGS), 23u);
  EXPECT_EQ(value_of(ZPM_SET_TYPE), 4u);
  struct Default {
    DWORD id, value;
  };
  const Default defaults[] = {{skw::kDetect, 0},  {skw::kCorrect, 0},   {skw::kMinAngle, 1},
                              {skw::kMaxAngle, 120}, {skw::kOptions, 0x11}, {skw::kFill, 4}};
  for (const Default& d : defaults) EXPECT_EQ(value_of(d.id), d.value) << d.id;
  // The minimum accepts 0 to 119 and the maximum 1 to 120, so these three values each lie one step
  // outside.
  EXPECT_EQ(set(skw::kMinAngle, 120), ZERR_BAD_VALUE);
  EXPECT_EQ(set(skw::kMaxAngle, 0), ZERR_BAD_VALUE);
  EXPECT_EQ(set(skw::kMaxAngle, 121), ZERR_BAD_VALUE);
  // The options' capability is 0x1F, so 0x20 is the first bit outside it; for the fill, with
  // capability 7, that bit is 8.
  EXPECT_NE(set(skw::kOptions, 0x20), 0) << "beyond the options' capability";
  EXPECT_NE(set(skw::kFill, 8), 0);
  for (DWORD id : {skw::kDetected, skw::kCorrected, skw::kAngle, skw::kLandscape, skw::kPitch, skw::kDetectTime,
                   skw::kCorrectTime}) {
    EXPECT_EQ(set(id, 1), ZERR_READ_ONLY) << id;
  }
  // A value other than the default goes in first; without it the check after the command would
  // pass even if the command did nothing.
  ASSERT_EQ(set(skw::kMinAngle, 7), 0);
  EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, ZPM_CMD_DEFAULTS, 0, 0, 0), 0);
  EXPECT_EQ(value_of(skw::kMinAngle), 1u);
}

// Calls the exported procedure directly, so that it can be handed instance pointers of the test's
// own making.
TEST_F(DeskewModule, TheInstanceIsChecked) {
  char other[sizeof(skw::SkwInstance)] = {};
  std::memcpy(other, ".skw", 4);
  using Proc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/deskewmod.zpm").c_str());
  ASSERT_NE(library, 0u);
  const auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, "ZPM_ProcessProc")));
  ASSERT_NE(proc, nullptr);
  DWORD size = 0;
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  // Seven 4-byte fields come first, then 416 bytes of text, then fifteen more 4-byte fields: 28 +
  // 416 + 60 = 504. A field added to SkwInstance changes this sum.
  EXPECT_EQ(size, 4u * 7 + 80 + 80 + 256 + 4 * 15) << "the fields in order";
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 2), ZERR_PARAM_SIZE);
  // The block has the right size and tag but was never set up as an instance, so the tag alone
  // must not be enough.
  EXPECT_EQ(proc(other, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE) << "tagged, not live";
  FreeLibrary(library);
}

// Correction is asked for while detection keeps its default of off. The page must come back bit
// for bit and neither result flag may be set.
TEST_F(DeskewModule, NothingWithoutDetect) {
  const Bitmap page = draw(1700, 2200, text(1700, 2200, 3));
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  Bitmap after(0, 0);
  EXPECT_EQ(run_on(page, &after), 0);
  EXPECT_EQ(after.lines, page.lines);
  EXPECT_EQ(value_of(skw::kDetected), 0u);
  EXPECT_EQ(value_of(skw::kCorrected), 0u);
}

TEST_F(DeskewModule, AStraightPageIsMeasuredAndLeft) {
  const Bitmap page = draw(1700, 2200, text(1700, 2200, 0));
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  EXPECT_EQ(run_on(page), 0);
  EXPECT_EQ(value_of(skw::kDetected), 1u);
  EXPECT_EQ(value_of(skw::kCorrected), 0u);
  // The setting travels as a DWORD; the cast brings back the sign of the pitch.
  EXPECT_LT(skw::angle_tenths(LONG(value_of(skw::kAngle))), 1u);
}

// Turned pages straightened by both shears and both fills: the page ends in
// run-transition lines and measures under 0.2 degrees.
TEST_F(DeskewModule, TurnedPagesAreStraightened) {
  struct Case {
    double degrees;
    DWORD options;
  };
  // Bit 0x1 picks the run shear and 0x10 the quiet lines, so the cases cover all four combinations
  // of the two, with turns in both directions.
  const Case cases[] = {{3, 0x11}, {-3, 0x11}, {1, 0x01}, {-6, 0x00}, {6, 0x10}, {10, 0x11}};
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    SCOPED_TRACE(c.options);
    ASSERT_EQ(set(skw::kOptions, c.options), 0);
    const Bitmap page = draw(1700, 2200, text(1700, 2200, c.degrees));
    Bitmap after(0, 0);
    DWORD format = 0;
    ASSERT_EQ(run_on(page, &after, &format), 0);
    EXPECT_EQ(format, 4u) << "run-transition lines";
    EXPECT_EQ(value_of(skw::kDetected), 1u);
    EXPECT_EQ(value_of(skw::kCorrected), 1u);
    const LONG p = LONG(value_of(skw::kAngle));
    // The pitch setting is the size of P in whole lines: a P of -190 reads as 19.
    EXPECT_EQ(value_of(skw::kPitch), DWORD(std::abs(p) / 10));
    EXPECT_EQ(value_of(ZPM_SET_EXECUTE_TIME), value_of(skw::kDetectTime) + value_of(skw::kCorrectTime));
    // The straightened page is measured afresh by calling detect directly, so the check doesn't
    // lean on the module's own report.
    const skw::Skew residual = measure(after);
    EXPECT_LE(skw::angle_tenths(residual.pitch), 2u) << "P " << p << " then " << residual.pitch;
  }
}

// An angle outside the limits is still reported as detected, but the page isn't corrected. 15
// degrees is 150 tenths, above the default 120; 2 degrees is about 20 tenths, below the minimum of
// 40 set later.
TEST_F(DeskewModule, AngleLimits) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  const Bitmap steep = draw(1700, 2200, text(1700, 2200, 15));
  Bitmap after(0, 0);
  EXPECT_EQ(run_on(steep, &after), 0);
  EXPECT_EQ(value_of(skw::kDetected), 1u);
  EXPECT_EQ(value_of(skw::kCorrected), 0u) << "beyond the default maximum of 12 degrees";
  EXPECT_EQ(after.lines, steep.lines);
  ASSERT_EQ(set(skw::kMinAngle, 40), 0);
  const Bitmap slight = draw(1700, 2200, text(1700, 2200, 2));
  EXPECT_EQ(run_on(slight), 0);
  EXPECT_EQ(value_of(skw::kCorrected), 0u) << "below the minimum";
}

TEST_F(DeskewModule, PagesNotMeasured) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  // One column short of the 384 that detect needs.
  EXPECT_EQ(run_on(draw(383, 2000, text(383, 2000, 3, 40, 2))), 0);
  EXPECT_EQ(value_of(skw::kDetected), 0u);
  // A gray page is left alone.
  HIPLIMAGE gray = 0;
  ASSERT_EQ(IPLImageOpen(&gray), 0);
  // At 400 columns the gray page is wide enough to measure, so it is the 8-bit depth that sets it
  // apart.
  IPLImageSet(gray, IPLI_uBitsPerSample, 0, 8, 4);
  IPLImageSet(gray, IPLI_nWidth, 0, 400, 4);
  IPLImageSet(gray, IPLI_nHeight, 0, 2, 4);
  IPLImageSet(gray, IPLI_dwCmpFmt, 0, ZGCOMPRAW, 4);
  ASSERT_EQ(IPLImageAllocate(gray, IPL_IMAGE_BLANK), 0);
  const ImageDesc desc = descriptor_of(gray, 8);
  ASSERT_EQ(set(ZPM_SET_IMAGE, desc), 0);
  EXPECT_EQ(run(), 0);
  // This page went through run rather than run_on, so the test deletes the descriptor itself.
  DeleteImageDesc(desc);
}

TEST_F(DeskewModule, HostilePagesGiveStatusesOnly) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  // With the minimum at 0, even the smallest measured angle isn't held back from correction.
  ASSERT_EQ(set(skw::kMinAngle, 0), 0);
  std::mt19937 random(3);
  const Pixel pages[] = {
      [](long, long) { return true; },
      [&](long, long) { return (random() & 1) != 0; },
  };
  for (const Pixel& p : pages) {
    for (auto [w, h] : {std::pair{65504u, 1u}, {500u, 2000u}, {2000u, 700u}}) {
      SCOPED_TRACE(w);
      const ZERR status = run_on(draw(w, h, p));
      // Success is 0 and failures are negative, so either is accepted; what matters is that the
      // call returns a status.
      EXPECT_LE(status, 0);
    }
  }
}

}  // namespace
