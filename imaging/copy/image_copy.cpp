// IPLImageCopy and IPLImageMove: one image streamed line by line from a
// reader to a writer, converted on the way as the settings ask.

#include "copy/copy_job.h"
#include "copy/copy_rules.h"
#include "copy/direct_transfer.h"
#include "ipl/copy.h"
#include "ipl/settings.h"
#include "stgfilter.h"
#include "zcl/exception.h"

namespace imglib::copy {
namespace {

using Step = ZERR (*)(CopyJob&);

// The copy, step by step; the first failure ends it.
constexpr Step kSteps[] = {
    read_parties,  // who the two descriptors are
    read_settings,
    pass_handover,
    choose_destination_format,
    copy_page_attributes,  // size, resolution, description
    apply_width_rule,  // and the move without decoding
    apply_source_flags,
    plan_output_depth,  // what the line loop does to each line
    set_output_form,
    prepare_memory_destination,
    write_output_palette,
    check_bitonal_method,
    describe_layouts,
    open_writer,
    open_reader,
    stream_lines,  // the line loop
    finish_page,  // quantisation and thresholding of the whole page
};

ZERR copy_image(CopyJob& job) {
  for (Step step : kSteps) {
    if (ZERR s = step(job); s != ZERR_OK || job.finished) return s;
  }
  return ZERR_OK;
}

// The results that every exit writes into the settings.
struct Results {
  const CopyJob& job;
  ~Results() {
    IPLSet(job.settings, IPLS_uLinesDecomped, 0, job.lines_done, sizeof(DWORD));
    IPLSet(job.settings, IPLS_dwCompDataOffset, 0, job.data_offset, sizeof(DWORD));
  }
};

}  // namespace
}  // namespace imglib::copy

using namespace imglib::copy;

ZEXPORT ZERR WINAPI IPLImageCopy(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings) {
  return zcl::guarded("iplcopy", 2379, [&]() -> ZERR {
    CopyJob job(source, destination, settings);
    Results results{job};
    return copy_image(job);
  });
}

ZEXPORT ZERR WINAPI IPLImageMove(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings) {
  return zcl::guarded("iplcopy", 2379, [&]() -> ZERR {
    Attrs src(source), dst(destination);
    const DWORD si = src.get(IMGATTR_FILTERID), di = dst.get(IMGATTR_FILTERID);
    const DWORD sfmt = src.get(IMGATTR_COMPFORMAT), dfmt = dst.get(IMGATTR_COMPFORMAT);
    const DWORD sf = src.get(IMGATTR_FORMATFLAGS), df = dst.get(IMGATTR_FORMATFLAGS);
    const DWORD width = src.get(IMGATTR_WIDTH);
    if (src.status() != ZERR_OK) return src.status();
    if (dst.status() != ZERR_OK) return dst.status();
    DWORD sq = 0, dq = 0;
    const bool raises = src.try_get(IMGATTR_QUALITY, sq) && dst.try_get(IMGATTR_QUALITY, dq) &&
                        (sq & 0xFFFF) > (dq & 0xFFFF);
    const bool hand_over = si == kMemoryFilterId && di == kMemoryFilterId && sfmt == dfmt && sf == df && !raises;
    DWORD options = 0;
    if (ZERR s = IPLGet(settings, IPLS_dwCopyOptions, 0, &options, sizeof options); s != ZERR_OK) return s;
    const bool stays = width_rule(width, options, df).stays;
    const ZERR s = stays && hand_over ? MoveImageDesc(source, destination) : IPLImageCopy(source, destination, settings);
    if (s != ZERR_OK) return s;
    CloseImage(source);
    return ZERR_OK;
  });
}
