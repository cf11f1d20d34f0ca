// IPLImageProcess: the page clean-up driver.

#include <array>

#include "copy/descriptor_attrs.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/process.h"
#include "ipl/storage.h"
#include "process_steps.h"
#include "stgfilter.h"
#include "win/time.h"
#include "zcl/exception.h"

namespace imglib::process {
namespace {

constexpr DWORD kMemoryFilter = 14;

// Every time a run reports, cleared when it starts.
constexpr auto kTimes = std::to_array<DWORD>({
    IPLS_dwElapTime, IPLS_dwRotateTime, IPLS_dwPickRectTime, IPLS_dwPatchDetectTime, IPLS_dwBorderTime,
    IPLS_dwSpecTime, IPLS_dwSkewDetectTime, IPLS_dwSkewCorrectTime, IPLS_dwFilterTime, IPLS_dwLineVRemoveTime,
    IPLS_dwLineHRemoveTime, IPLS_dwBarReadTime, IPLS_dwZoneBlankTime, IPLS_dwShadeFindTime,
    IPLS_dwShadeRemoveTime,
});
static_assert(kTimes.size() == 15);

// Bitonal pages are worked on as run-transition lines; a multi-bit page that
// the copy does not make bitonal stays in raw lines, which the steps that
// need bitonal lines refuse.
DWORD working_format(ImageDesc source, HIPLSETTINGS settings) {
  copy::Attrs s(source);
  const bool bitonal = s.get(IMGATTR_BITSPERSAMPLE) == 1 && s.get(IMGATTR_SAMPLESPERPIXEL) == 1;
  DWORD options = 0;
  IPLSettingsGet(settings, IPLS_dwCopyOptions, 0, &options, sizeof options);
  return bitonal || (options & IPL_COPY_BITONAL) != 0 ? ZGCOMPREE : ZGCOMPRAW;
}

// The in-memory descriptor the steps work on: the destination itself when it
// is one and not the source, else a new one, released at the end.
class Working {
 public:
  Working() = default;
  Working(const Working&) = delete;
  Working& operator=(const Working&) = delete;
  ~Working() {
    if (owned_) DeleteImageDesc(desc_);
  }

  ZERR make(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings) {
    ZERR status = ZERR_OK;
    const DWORD filter = GetImageAttr(destination, IMGATTR_FILTERID, &status);
    if (status == ZERR_OK && filter == kMemoryFilter && destination != source) {
      desc_ = destination;
    } else {
      if (ZERR s = IPLStorageCreateDescrip(0, kMemoryFilter, &desc_, IPL_STG_BY_ID)) return s;
      owned_ = true;
    }
    if (ZERR s = copy::copy_attr(source, desc_, IMGATTR_WIDTH)) return s;
    if (ZERR s = copy::copy_attr(source, desc_, IMGATTR_HEIGHT)) return s;
    SetImageAttr(desc_, IMGATTR_COMPFORMAT, working_format(source, settings), &status);
    if (status != ZERR_OK) return status;
    return IPLImageCopy(source, desc_, settings);
  }

  ImageDesc desc() const { return desc_; }
  bool is_destination() const { return !owned_; }

 private:
  ImageDesc desc_ = 0;
  bool owned_ = false;
};

ZERR process(HIPLSETTINGS settings, ImageDesc source, ImageDesc destination) {
  const DWORD start = timeGetTime();
  for (DWORD id : kTimes) {
    if (ZERR status = IPLSettingsSet(settings, id, 0, 0, sizeof(DWORD))) return status;
  }
  Working working;
  ZERR status = working.make(source, destination, settings);
  const ProcessRun run(settings, working.desc());
  if (status == ZERR_OK) status = run_steps(process_steps(), run);
  run.set(IPLS_dwElapTime, timeGetTime() - start);
  if (status == ZERR_OK && !working.is_destination()) status = IPLImageCopy(working.desc(), destination, settings);
  return status;
}

}  // namespace
}  // namespace imglib::process

ZEXPORT ZERR WINAPI IPLImageProcess(HIPLSETTINGS settings, ImageDesc source, ImageDesc destination) {
  return zcl::guarded("iplproc", 1, [&]() -> ZERR { return imglib::process::process(settings, source, destination); });
}
