#include "tiff_file.h"

#include <cstdarg>
#include <cstdio>

#include <fcntl.h>

#include "win/error.h"
#include "win/file.h"

namespace zflt::tiff {
namespace {

HANDLE handle_of(thandle_t client) { return static_cast<HANDLE>(reinterpret_cast<uintptr_t>(client)); }

tmsize_t read_proc(thandle_t client, void* buffer, tmsize_t size) {
  if (size < 0 || size > 0x7FFFFFFF) return -1;
  DWORD got = 0;
  if (!ReadFile(handle_of(client), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
  return got;
}

tmsize_t write_proc(thandle_t client, void* buffer, tmsize_t size) {
  if (size < 0 || size > 0x7FFFFFFF) return -1;
  DWORD done = 0;
  if (!WriteFile(handle_of(client), buffer, static_cast<DWORD>(size), &done, nullptr)) return -1;
  return done;
}

toff_t seek_proc(thandle_t client, toff_t offset, int whence) {
  const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(0);
  const DWORD low = SetFilePointer(handle_of(client), static_cast<LONG>(offset & 0xFFFFFFFFu), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return static_cast<toff_t>(-1);
  return (static_cast<toff_t>(static_cast<DWORD>(high)) << 32) | low;
}

int close_proc(thandle_t) { return 0; }  // the TiffFile closes its file

toff_t size_proc(thandle_t client) {
  DWORD high = 0;
  const DWORD low = GetFileSize(handle_of(client), &high);
  return (static_cast<toff_t>(high) << 32) | low;
}

int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

}  // namespace

std::unique_ptr<TiffFile> TiffFile::open(File file, const char* mode, const std::string& name) {
  std::unique_ptr<TiffFile> opened(new TiffFile(std::move(file)));
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, opened.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, opened.get());
  const thandle_t client = reinterpret_cast<thandle_t>(static_cast<uintptr_t>(opened->file_.handle()));
  // libtiff reads the header from where the file stands.
  seek_proc(client, 0, SEEK_SET);
  opened->tif_ = TIFFClientOpenExt(name.c_str(), mode, client, read_proc, write_proc, seek_proc, close_proc,
                                   size_proc, map_proc, unmap_proc, options);
  TIFFOpenOptionsFree(options);
  if (opened->tif_ == nullptr) return nullptr;
  return opened;
}

TiffFile::~TiffFile() { close(); }

void TiffFile::abandon() {
  // libtiff's cleanup writes a writer's pending directory: with the file
  // closed first, those writes fail and nothing more reaches the file.
  file_.close();
  if (tif_ != nullptr) TIFFCleanup(tif_);
  tif_ = nullptr;
}

bool TiffFile::close() {
  bool ok = true;
  if (tif_ != nullptr) {
    if (TIFFGetMode(tif_) != O_RDONLY) ok = TIFFFlush(tif_) == 1;
    TIFFCleanup(tif_);
  }
  tif_ = nullptr;
  file_.close();
  return ok;
}

int TiffFile::on_error(TIFF*, void* self, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  auto* file = static_cast<TiffFile*>(self);
  file->error_ = std::string(module != nullptr ? module : "") + ": " + text;
  return 1;
}

}  // namespace zflt::tiff
