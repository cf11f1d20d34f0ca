// The processing driver's steps, in their fixed order.

#include "process_steps.h"

#include <array>

#include "core/status.h"
#include "ipl/cleanup.h"
#include "ipl/filter.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/process.h"
#include "ipl/rotate.h"
#include "ipl/scale.h"
#include "win/time.h"

namespace imglib::process {
namespace {

using Run = ProcessRun;

// The driver asks the line removals for counts only.
constexpr DWORD kLineTableCapacity = 500;

// Stands in the table for work this driver does not do. When a skew switch is on, the run ends
// here with kNotCapable and the steps after it are not reached.
ZERR refused(const Run&) { return kNotCapable; }

// Makes the pick rectangle of the working image into a new image, which then takes the old one's
// place in the descriptor.
ZERR clip(const Run& run) {
  HIPLIMAGE image = 0;
  // Run-transition lines are tried first. Only kBadBits leads to a second try with raw lines;
  // another failure ends the step.
  if (ZERR status = run.image(ZGCOMPREE, image); status == kBadBits) {
    if (ZERR s = run.image(ZGCOMPRAW, image)) return s;
  } else if (status != ZERR_OK) {
    return status;
  }
  IPLClipRect rect{};
  if (ZERR status = run.get_rect(IPLS_clipPickRect, rect)) return status;
  HIPLIMAGE clipped = 0;
  if (ZERR status = IPLImageOpen(&clipped)) return status;
  ZERR status = IPLImageClip(image, clipped, &rect, nullptr);
  // The rectangle goes back as the clip call left it, and before the image is replaced. If storing
  // it fails, `clipped` is closed and the working image is still the unclipped one.
  if (status == ZERR_OK) status = run.set_rect(IPLS_clipPickRect, rect);
  if (status != ZERR_OK) {
    IPLImageClose(clipped);
    return status;
  }
  // From here replace_image owns `clipped` and closes it on failure, so it must not be closed
  // again here.
  return run.replace_image(clipped);
}

// The working image turned in place by the rotation code; the descriptor
// takes the turned size.
ZERR rotate(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image); status == kBadBits) {
    if (ZERR s = run.image(ZGCOMPPACKDIB, image)) return s;
  } else if (status != ZERR_OK) {
    return status;
  }
  // Source and destination are the same handle, which the half turn requires. Codes 2, 4 and 8
  // turn the page; another code, 0 included, comes back as kBadRotation.
  if (ZERR status = IPLImageRotate(image, image, run.get(IPLS_uRotation), nullptr)) return status;
  // The descriptor already holds this image, so it is only described again. Using replace_image
  // here would close, on failure, an image that the descriptor still holds.
  return run.describe_image(image);
}

// Works on raw lines only, with no second form to fall back on. The table keeps algorithm 0 from
// getting here.
ZERR filter(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPRAW, image)) return status;
  return IPLFilter(image, run.get(IPLS_dwFilterAlgorithm), nullptr);
}

// Unlike clip, this tries no second line form: a page that cannot be had as ZGCOMPREE ends the run
// with that status.
ZERR border(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  BOOL changed = 0;
  return IPLBorderRemove(image, run.get_int(IPLS_nBorderNoiseWidth), nullptr, &changed, nullptr);
}

ZERR patch_code(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  BOOL found = 0;
  DWORD code = 0;
  const ZERR status = IPLPatchDetect(image, run.get(IPLS_uPatchXOffset), &found, &code, nullptr);
  // Both results start at 0 and are stored before the status is returned, so a failed detection
  // does not leave an earlier page's patch code in the settings.
  run.set(IPLS_bPatchFound, DWORD(found));
  run.set(IPLS_uPatchCode, code);
  return status;
}

// Called in place of patch_code when detection is off, so that a result left by an earlier run is
// not taken for this page's.
void clear_patch(const Run& run) {
  run.set(IPLS_bPatchFound, 0);
  run.set(IPLS_uPatchCode, 0);
}

ZERR specks(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  DWORD removed = 0, candidates = 0;
  // IPLS_bStreakRemove is only an option of this call. The table starts the step for
  // IPLS_bSpecRemove alone.
  const ZERR status = IPLDespeckle(image, nullptr, run.on(IPLS_bSpecRemove), run.on(IPLS_bStreakRemove),
                                   run.get_int(IPLS_nSpecWidth), run.get_int(IPLS_nSpecHeight),
                                   run.get_int(IPLS_nStreakWidth), nullptr, &removed, &candidates, nullptr);
  run.set(IPLS_dwSpecsRemoved, removed);
  run.set(IPLS_dwSpecCandidates, candidates);
  return status;
}

void clear_specks(const Run& run) {
  run.set(IPLS_dwSpecsRemoved, 0);
  run.set(IPLS_dwSpecCandidates, 0);
}

ZERR shade(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  DWORD regions = 0, removed = 0, candidates = 0, find = 0, removal = 0;
  // The table also wants this step for IPLS_bShadeFind. With only that switch on, the call is made
  // with removal off.
  const ZERR status =
      IPLDeshade(image, run.on(IPLS_bShadeRemove), run.on(IPLS_bShadeShowRegions), run.get_int(IPLS_nShadeDotWidth),
                 run.get_int(IPLS_nShadeDotHeight), run.get_int(IPLS_nShadeHorzAdjust),
                 run.get_int(IPLS_nShadeVertAdjust), run.get_int(IPLS_nShadeThreshold),
                 run.get_int(IPLS_nShadeMinWidth), run.get_int(IPLS_nShadeMinHeight), &regions, 0, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, &removed, &candidates, &find, &removal);
  run.set(IPLS_nShadeNumRegions, regions);
  run.set(IPLS_dwSpecsRemoved, removed);
  run.set(IPLS_dwSpecCandidates, candidates);
  // The call measures finding and removal separately, which is why the table entry has 0 for its
  // time property.
  run.set(IPLS_dwShadeFindTime, find);
  run.set(IPLS_dwShadeRemoveTime, removal);
  return status;
}

void clear_skew(const Run& run) {
  run.set(IPLS_nSkewAngle, 0);
  run.set(IPLS_uSkewPitch, 0);
}

ZERR barcode(const Run& run) {
  // Cleared before refusing, so a caller that reads the count after the failed run does not see an
  // old one.
  run.set(IPLS_uBarNumFound, 0);
  return kNotCapable;
}

ZERR lines_v(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  // One setting gives two arguments: 0 passes FALSE and 0, while 12 passes TRUE and 12.
  const LONG char_width = run.get_int(IPLS_nLineVCharMaxWidth);
  DWORD count = 0;
  const ZERR status =
      IPLLineVRemove(image, run.get_int(IPLS_nLineVMinHeight), run.get_int(IPLS_nLineVMaxWidth),
                     run.get_int(IPLS_nLineVMaxGap), run.get_int(IPLS_nLineVEdgeClean), char_width != 0, char_width,
                     run.get_int(IPLS_nLineVCharMinHeight), nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                     kLineTableCapacity, nullptr);
  run.set(IPLS_uLineVNumLines, count);
  return status;
}

ZERR lines_h(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  const LONG char_width = run.get_int(IPLS_nLineHCharMaxWidth);
  DWORD count = 0, milliseconds = 0;
  const ZERR status =
      IPLLineHRemove(image, run.get_int(IPLS_nLineHMinLength), run.get_int(IPLS_nLineHMaxHeight),
                     run.get_int(IPLS_nLineHMaxGap), run.get_int(IPLS_nLineHEdgeClean), char_width != 0, char_width,
                     run.get_int(IPLS_nLineHCharMinHeight), nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                     kLineTableCapacity, &milliseconds);
  // Stored whatever the status. As `count` starts at 0, a call that fails before counting replaces
  // an old count with 0.
  run.set(IPLS_uLineHNumLines, count);
  return status;
}

void clear_barcode(const Run& run) { run.set(IPLS_uBarNumFound, 0); }
void clear_lines_v(const Run& run) { run.set(IPLS_uLineVNumLines, 0); }
void clear_lines_h(const Run& run) { run.set(IPLS_uLineHNumLines, 0); }

ZERR zone_blank(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  IPLClipRect rect{};
  if (ZERR status = run.get_rect(IPLS_clipZoneClip, rect)) return status;
  // The lines are edited in place, so the descriptor needs no new image. The call also fits `rect`
  // to the page, and the fitted rectangle is stored only after success.
  if (ZERR status = IPLZoneBlank(image, &rect, run.on(IPLS_bZoneBlankWhite), nullptr)) return status;
  return run.set_rect(IPLS_clipZoneClip, rect);
}

ZERR scale(const Run& run) {
  HIPLIMAGE image = 0;
  if (ZERR status = run.image(ZGCOMPREE, image)) return status;
  HIPLIMAGE scaled = 0;
  if (ZERR status = IPLImageOpen(&scaled)) return status;
  // Takes the settings handle itself, where the other steps pass single values. Until
  // replace_image gets `scaled`, this step has to close it.
  if (ZERR status = IPLImageScaleRuns(image, scaled, run.settings())) {
    IPLImageClose(scaled);
    return status;
  }
  return run.replace_image(scaled);
}

// The order decides which page a step sees. Clip and rotate come first, so later rectangles and
// sizes refer to the clipped and turned page: after code 2 a 1700 by 2200 page has its zone
// rectangle fitted to 2200 by 1700. Scale comes last, so the other steps' pixel sizes apply to the
// unscaled page.
constexpr auto kSteps = std::to_array<ProcessStep>({
    {"clip", [](const Run& r) { return r.on(IPLS_bPickRectEnabled); }, clip, nullptr, IPLS_dwPickRectTime},
    {"rotate", [](const Run& r) { return r.get(IPLS_uRotation) != 1; }, rotate, nullptr, IPLS_dwRotateTime},
    {"patch code", [](const Run& r) { return r.on(IPLS_bPatchDetect); }, patch_code, clear_patch,
     IPLS_dwPatchDetectTime},
    {"border", [](const Run& r) { return r.on(IPLS_bBorderRemove); }, border, nullptr, IPLS_dwBorderTime},
    {"specks", [](const Run& r) { return r.on(IPLS_bSpecRemove); }, specks, clear_specks, IPLS_dwSpecTime},
    {"skew", [](const Run& r) { return r.on(IPLS_bSkewDetect) || r.on(IPLS_bSkewCorrect); }, refused, clear_skew,
     0},
    {"shade", [](const Run& r) { return r.on(IPLS_bShadeFind) || r.on(IPLS_bShadeRemove); }, shade, nullptr,
     0},
    {"filter", [](const Run& r) { return r.on(IPLS_bFilterEnable) && r.get(IPLS_dwFilterAlgorithm) != 0; },
     filter, nullptr, IPLS_dwFilterTime},
    {"barcode", [](const Run& r) { return r.on(IPLS_bBarReadEnable) || r.on(IPLS_bBarLearnEnable); }, barcode,
     clear_barcode, 0},
    {"vertical lines", [](const Run& r) { return r.on(IPLS_bLineVRemove); }, lines_v, clear_lines_v,
     IPLS_dwLineVRemoveTime},
    {"horizontal lines", [](const Run& r) { return r.on(IPLS_bLineHRemove); }, lines_h, clear_lines_h,
     IPLS_dwLineHRemoveTime},
    {"zone blank", [](const Run& r) { return r.on(IPLS_bZoneBlankEnabled); }, zone_blank, nullptr,
     IPLS_dwZoneBlankTime},
    {"scale", [](const Run& r) { return r.on(IPLS_bScaleImage); }, scale, nullptr, 0},
});
// The array takes its size from the list, so adding or losing an entry stops the build until this
// number is changed too.
static_assert(kSteps.size() == 13);

}  // namespace

// The span refers to an array with static storage, so it stays valid after the call.
std::span<const ProcessStep> process_steps() { return kSteps; }

// Steps after a failure are neither run nor cleared, and changes made by earlier steps stay in the
// working image.
ZERR run_steps(std::span<const ProcessStep> steps, const ProcessRun& run) {
  for (const ProcessStep& step : steps) {
    if (!step.wanted(run)) {
      if (step.skipped != nullptr) step.skipped(run);
      continue;
    }
    const DWORD start = timeGetTime();
    const ZERR status = step.run(run);
    // The time is stored before the status is looked at, so a failed step has one too. Unsigned
    // subtraction survives a wrap of the timer: from 0xFFFFFFF0 to 0x10 gives 32.
    if (step.time != 0) run.set(step.time, timeGetTime() - start);
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

}  // namespace imglib::process
