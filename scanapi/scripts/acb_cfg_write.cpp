// ZRQ_WriteAcbCFGRecord: inserts, replaces, deletes or appends one engine
// line of the configuration file. The new file is written beside, as a
// temporary file, and moved onto the old one only when every line went
// through, so a failure leaves the old file whole.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "acb_cfg_file.h"
#include "acb_models.h"
#include "services/statuses.h"
#include "sources/source_config.h"
#include "sources/source_ini.h"
#include "win/file_replacement.h"
#include "zcl/exception.h"
#include "zcl/files.h"
#include "zrq/acb_config.h"

namespace {

constexpr DWORD kOperations = ZRQ_CFG_INSERT | ZRQ_CFG_REPLACE | ZRQ_CFG_DELETE | ZRQ_CFG_APPEND;
// Lines are copied through this much room; a line that fills it may have
// been cut and stops the rewrite.
constexpr INT kLineRoom = 1024;

std::string_view field(const char* text, size_t size) { return {text, strnlen(text, size)}; }

bool valid_engine(std::string_view engine) {
  return !engine.empty() && engine.size() < sizeof AcbCfgRecord::szEngine &&
         engine.find(' ') == std::string_view::npos && zrq::sources::valid_field_text(engine);
}

// The file line of a record.
ZERR build_line(const AcbCfgRecord& record, std::string* line) {
  const std::string_view engine = field(record.szEngine, sizeof record.szEngine);
  const std::string_view options = field(record.szOptions, sizeof record.szOptions);
  if (!valid_engine(engine)) return kZrqBadSourceName;
  if (options.size() >= sizeof record.szOptions || !zrq::sources::valid_field_text(options)) return ZERR_BAD_PARAM;
  const zrq::acb::BoardModel* model = zrq::acb::model_of_code(record.modelCode);
  if (model == nullptr) return kZrqBadEngine;
  *line = std::string(engine) + ' ' + model->name;
  if ((model->modelCode & zrq::acb::kModelWithoutIo) == 0) {
    if (record.ioBase == 0 || record.irq == 0) return ZERR_BAD_VALUE;
    char io[32];
    std::snprintf(io, sizeof io, " %lX %ld", static_cast<unsigned long>(record.ioBase),
                  static_cast<long>(record.irq));
    *line += io;
  }
  if (!options.empty()) *line += ' ' + std::string(options);
  return ZERR_OK;
}

// The two files of one rewrite and the lines written so far.
struct Rewrite {
  HFILE in = HFILE_ERROR;
  HFILE out = HFILE_ERROR;
  int written = 0;

  ZERR put(const char* text) {
    ZERR status = ZCLPutLine(out, text);
    if (status == ZERR_OK) ++written;
    return status;
  }

  // Copies one line; ZERR_END_OF_FILE at the end.
  ZERR copy_one(bool keep = true) {
    char line[kLineRoom];
    ZERR status = ZCLGetLine(in, line, sizeof line);
    if (status != ZERR_OK) return status;
    if (std::strlen(line) >= sizeof line - 1) return ZERR_BUFFER_SMALL;
    return keep ? put(line) : ZERR_OK;
  }

  ZERR copy(LONG count) {
    for (LONG i = 0; i < count; ++i) {
      if (ZERR status = copy_one()) return status;
    }
    return ZERR_OK;
  }

  ZERR copy_rest() {
    ZERR status;
    while ((status = copy_one()) == ZERR_OK) {
    }
    return status == ZERR_END_OF_FILE ? ZERR_OK : status;
  }
};

ZERR rewrite_lines(Rewrite& files, LONG index, const std::string& line, DWORD flags) {
  const bool deleting = (flags & ZRQ_CFG_DELETE) != 0;
  ZERR status = (flags & ZRQ_CFG_APPEND) != 0 ? files.copy_rest() : files.copy(index);
  if (status != ZERR_OK) return status;
  if (!deleting) {
    if ((status = files.put(line.c_str())) != ZERR_OK) return status;
  }
  if ((flags & (ZRQ_CFG_REPLACE | ZRQ_CFG_DELETE)) != 0) {
    status = files.copy_one(false);
    if (status != ZERR_OK && status != ZERR_END_OF_FILE) return status;
  }
  return files.copy_rest();
}

// A text line cannot carry a NUL byte: a file that holds one would have a
// line cut short by the copy, so it is not rewritten. The file is read from
// its start and left there.
ZERR refuse_nul_bytes(HFILE file) {
  char chunk[4096];
  for (;;) {
    const UINT got = _lread(file, chunk, sizeof chunk);
    if (got == static_cast<UINT>(HFILE_ERROR)) return ZERR_READ;
    if (got == 0) break;
    if (std::memchr(chunk, '\0', got) != nullptr) return ZERR_READ;
  }
  return _llseek(file, 0, FILE_BEGIN) == 0 ? ZERR_OK : ZERR_READ;
}

ZERR open_config(HFILE* file, std::string* path, DWORD flags) {
  ZERR status = zrq::acb::cfg_file_open(file, path);
  if (status != zrq::acb::kNoConfigFile || (flags & ZRQ_CFG_DELETE) != 0 || (flags & ZRQ_CFG_CREATE) == 0) {
    return status;
  }
  if ((status = zrq::acb::cfg_file_create()) != ZERR_OK) return status;
  return zrq::acb::cfg_file_open(file, path);
}

ZERR write_record(LONG index, const AcbCfgRecord* record, DWORD flags) {
  const bool deleting = (flags & ZRQ_CFG_DELETE) != 0;
  if (index < 0 || (flags & kOperations) == 0 || (record == nullptr && !deleting)) return ZERR_BAD_PARAM;
  std::string line;
  if (!deleting) {
    if (ZERR status = build_line(*record, &line)) return status;
  }
  Rewrite files;
  std::string path;
  if (ZERR status = open_config(&files.in, &path, flags)) return status;
  // The new file goes beside the old one (the platform's file replacement):
  // a writer killed before it takes the old one's place leaves it where the
  // next writer of that folder removes it.
  zwin::FileReplacement replacement(path.c_str());
  ZERR status = refuse_nul_bytes(files.in);
  if (status == ZERR_OK && !replacement.ok()) status = ZERR_WRITE;
  if (status == ZERR_OK && (files.out = ZCLCreate(replacement.temporary().c_str(), 0)) == HFILE_ERROR)
    status = ZERR_WRITE;
  if (status == ZERR_OK) status = rewrite_lines(files, index, line, flags);
  ZCLClose(files.in);
  if (files.out != HFILE_ERROR && ZCLClose(files.out) == HFILE_ERROR && status == ZERR_OK) status = ZERR_WRITE;
  if (status == ZERR_OK && !replacement.Commit()) status = ZERR_WRITE;
  if (status != ZERR_OK) return status;
  return deleting && files.written == 0 ? ZERR_END_OF_FILE : ZERR_OK;
}

}  // namespace

ZRQAPI ZERR WINAPI ZRQ_WriteAcbCFGRecord(LONG index, const AcbCfgRecord* record, DWORD flags) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return write_record(index, record, flags); });
}
