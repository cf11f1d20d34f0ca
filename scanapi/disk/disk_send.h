#pragma once
// The board road of a disk job's page: the image's lines (or coded bytes)
// go to the master board block by block, each with a page-data record in
// the layout the board's own scans produce, announced to the board's
// decompression task.

#include "session/session.h"
#include "stgfilter.h"
#include "zrq/scan_jobs.h"

namespace zrq::disk {

// Host buffer of one block and the lines of a raw block's multiple.
inline constexpr DWORD kBlockBytes = 0xFC00;
inline constexpr DWORD kLineMultiple = 32;

// Block kinds of the page-data record.
inline constexpr WORD kFirstBlock = 0x201;
inline constexpr WORD kLaterBlock = 0x202;
inline constexpr WORD kLastBlock = 0x203;
inline constexpr WORD kFirstOfJob = 0x1000;

// Byte order of the page-data record and of the annotation record.
inline constexpr char kRecordFormat[] = "2d4w4w4wd10w3d2w2d125b6d";
inline constexpr char kAnnotationFormat[] = "2wdw2b80b";

// Sends the open image to the master board. The image is positioned at its
// start first; every block of data and its record become the board's once
// announced, and what the call still holds when it fails is given back.
ZERR send_page(ZVSession& s, ImageDesc image, ZVAnnotationRecord* annotation);

}  // namespace zrq::disk
