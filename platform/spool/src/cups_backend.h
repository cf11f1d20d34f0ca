#pragma once
// What the spooler asks of its CUPS back end (libzwincups.so, loaded on the
// first use of a CUPS queue so that nothing else links libcups or cairo).
// The back end exports one function, `zwin_cups_backend`, that gives this
// table. Plain C types only: the table is the whole contract between the
// two libraries.

#include <cstddef>

extern "C" {

// The document a job on a queue is sent, by the formats the queue lists: a
// PDF where it lists PDF; else PWG raster where it lists that; else a PDF
// sent as application/octet-stream, for CUPS to type.
enum ZwinCupsDocument { ZWIN_CUPS_PDF = 0, ZWIN_CUPS_PWG = 1, ZWIN_CUPS_PDF_UNTYPED = 2 };

// A CUPS queue as the spooler sees it.
struct ZwinCupsQueue {
  char name[128];
  char message[256];  // printer-state-message
  int accepting;      // printer-is-accepting-jobs
  int stopped;        // printer-state is stopped
  int color;          // color-supported
  int duplex;         // sides-supported holds a two-sided value
  int copies_max;     // upper bound of copies-supported, at least 1
  int document;       // ZwinCupsDocument: what its jobs are sent
  int media_count;
  int media[32][2];  // the sizes of the media it lists, tenths of a millimetre, portrait
  int resolution_count;
  int resolutions[16][2];  // dpi across, down
};

// What a job asks of the queue, as the job's settings record says it.
struct ZwinCupsJobOptions {
  int copies;         // 1 or more
  int duplex;         // DMDUP_SIMPLEX, DMDUP_VERTICAL (long edge), DMDUP_HORIZONTAL (short edge)
  int landscape;      // 1: orientation-requested landscape
  int paper_width;    // tenths of a millimetre, portrait
  int paper_height;
};

// One printed page: the printable raster and where it lies on the paper.
// 1-bit rows hold black as 1, the first pixel in the top bit; 24-bit rows
// hold R, G, B.
struct ZwinCupsPage {
  int width, height, bits;
  const unsigned char* rows;
  std::ptrdiff_t stride;
  int paper_width, paper_height;  // pixels
  int offset_x, offset_y;         // pixels
  int dpi_x, dpi_y;
};

struct ZwinCupsBackend {
  int version;  // kZwinCupsBackendVersion
  // The queues of the CUPS server (CUPS_SERVER or the default one): their
  // count (at most `capacity` are written), or -1 when CUPS cannot be
  // reached, with its message.
  int (*queues)(ZwinCupsQueue* out, int capacity, char* message, int message_size);
  // One queue by its exact name: 1, or 0 when there is none, with CUPS's
  // message.
  int (*queue)(const char* name, ZwinCupsQueue* out, char* message, int message_size);
  // Creates a job on the queue; its id, or 0 with CUPS's message.
  int (*create_job)(const char* queue, const char* title, const ZwinCupsJobOptions* options, char* message,
                    int message_size);
  // Sends the job's one document (`document`, a ZwinCupsDocument, says
  // which, and so the format it is sent as) and closes the job: 1, or 0
  // with CUPS's message.
  int (*send_document)(const char* queue, int job, const char* path, int document, char* message, int message_size);
  // Cancels a job: 1, or 0 with CUPS's message.
  int (*cancel_job)(const char* queue, int job, char* message, int message_size);
  // A job's IPP job-state (3 pending .. 9 completed) and the pages printed:
  // 1, or 0 when CUPS does not know the job.
  int (*job_state)(int job, int* state, int* pages);
  // Document writers: a PDF (or PWG raster when `pwg`) at `path`, a page a
  // call; close finishes the file (1 when whole). Open gives null with a
  // message on failure. A page that fails may leave a piece of itself in the
  // file: the writer is broken for good, and every later page and its close
  // fail.
  void* (*writer_open)(const char* path, int pwg, char* message, int message_size);
  int (*writer_page)(void* writer, const ZwinCupsPage* page);
  int (*writer_close)(void* writer);
};

inline constexpr int kZwinCupsBackendVersion = 2;

typedef const ZwinCupsBackend* (*ZwinCupsBackendEntry)();

}  // extern "C"
