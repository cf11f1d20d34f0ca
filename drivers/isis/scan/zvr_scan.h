#pragma once
// The driver object of one instance: it binds the configured source's
// image-source module, opens its session, keeps it in step with the ISIS
// parameters and hands each page's data to the host as image rows or as
// the page's Group 4 stream.

#include "filterhub.h"
#include "ipl/context.h"
#include "process_module.h"
#include "zvr_params.h"

namespace zvrscan {

class ZvrScan {
 public:
  explicit ZvrScan(HGLOBAL block) : block_(block) {}
  ZvrScan(const ZvrScan&) = delete;
  ZvrScan& operator=(const ZvrScan&) = delete;
  // Closes the module (saving the parameters) and drops the table.
  virtual ~ZvrScan();

  // Each returns a driver code made from the toolkit status unless said.
  SHORT BindModule();
  SHORT Initialize();
  SHORT ApplyChanges();
  SHORT StartPage();
  // `count` in: the bytes asked for (signed 16 bits); out: the bytes given.
  SHORT ReadData(BYTE* buffer, SHORT* count);
  SHORT EndPage();
  SHORT StopScanning();
  bool CanSensePaper();
  bool PaperPresent();
  // The module's own status.
  ZERR CloseModule();
  SHORT OpenBoard(DWORD* board);
  // The configured source's module file and source name: 0, or -1.
  static int FindSource(char* source, int sourceSize, char* module, int moduleSize);

  ZvrParams& params() { return params_; }
  WORD errorNumber() const { return errorNumber_; }
  void setErrorNumber(WORD number) { errorNumber_ = number; }
  ZERR sessionStatus() const { return sessionStatus_; }
  HGLOBAL block() const { return block_; }
  // The current long value of a tag, `fallback` when the table has none.
  LONG tagLong(SHORT tag, LONG fallback = 0) const;

 private:
  ZERR scanPage();
  ZERR takeRows();
  ZERR takeStream();
  ZERR closeImage();
  DWORD row_bytes() const;
  void readRows(BYTE* buffer, LONG count, LONG* delivered, SHORT* code);
  void readStream(BYTE* buffer, LONG count, LONG* delivered, SHORT* code);

  ProcessModule module_;
  bool moduleCreated_ = false;
  bool endOfPage_ = false;
  BYTE readMode_ = 0;  // 1 rows, 0 stream
  LONG iplHandle_ = 0;
  HIPLIMAGE image_ = 0;
  ImageDesc descriptor_ = 0;
  ImageDesc copy_ = 0;  // the in-memory copy that holds image_, when not the descriptor
  WORD nextRow_ = 0;
  DWORD width_ = 0, bitsPerSample_ = 0, samplesPerPixel_ = 0, lineCount_ = 0;
  DWORD pageCounter_ = 0;
  ZERR sessionStatus_ = 0;
  WORD errorNumber_ = 0;
  ZPMHandle builtFor_ = 0;  // the module the table was built from
  ZvrParams params_;
  HGLOBAL block_;
};

}  // namespace zvrscan
