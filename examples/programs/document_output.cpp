// Pages into one G4 document through the storage API: the session loads the
// filters of "Zivra200.ini", each page opens with whichever file filter
// reads it and goes after the last page of the document (STG_CreateDoc in
// append mode), copied by the session's image copy, which writes a page's
// coded data unchanged when the document stores that form.

#include "document_output.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "command_line.h"
#include "filterhub.h"
#include "ipl/context.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "win/module.h"
#include "win/path.h"
#include "zvstg310.h"

namespace {

constexpr const char* kDocumentLabel = "MTIFF";

// The storage API, loaded by name with the first document: a job of single
// pages never maps it, and a program linked with it finds it loaded. The
// calls this program makes, each named once: STG_<name> is the field <name>.
#define STORAGE_CALLS(CALL) \
  CALL(Open) CALL(Close) CALL(Refresh) CALL(SetSetting) CALL(GetSetting) CALL(CreateDoc) CALL(DocCreate) \
  CALL(DocClose) CALL(DocCloseImage) CALL(DocCreateImage) CALL(DocRemoveImage) CALL(ImageOpen) CALL(ImageClose)

struct StorageApi {
#define STORAGE_FIELD(name) decltype(&STG_##name) name = nullptr;
  STORAGE_CALLS(STORAGE_FIELD)
#undef STORAGE_FIELD
};

// All of the calls, or none when the library or any of them is missing.
const StorageApi* load_storage_api() {
  static const StorageApi api = [] {
    StorageApi a;
    HMODULE m = LoadLibraryA((zwin::module_directory_native() + "/ZVSTG310.dll").c_str());
    if (m == 0) return a;
    bool all = true;
#define STORAGE_BIND(name)                                                                                   \
  a.name = reinterpret_cast<decltype(a.name)>(reinterpret_cast<void*>(GetProcAddress(m, "STG_" #name))); \
  all = all && a.name != nullptr;
    STORAGE_CALLS(STORAGE_BIND)
#undef STORAGE_BIND
    return all ? a : StorageApi{};
  }();
  return api.Open != nullptr ? &api : nullptr;
}

// The API once DocumentOutput::open has loaded it.
const StorageApi& stg() { return *load_storage_api(); }

long long file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

ZERR set_text(ZVStorageHandle s, DWORD id, const char* text) {
  return stg().SetSetting(s, id, 0, static_cast<DWORD>(std::string(text).size() + 1), reinterpret_cast<DWORD_PTR>(text));
}

// Makes the filter of that label active; -136 when none has it.
ZERR activate(ZVStorageHandle s, const char* label) {
  DWORD count = 0;
  if (ZERR status = stg().GetSetting(s, STG_SET_uActiveFilterMax, 0, sizeof count, &count)) return status;
  for (DWORD i = 0; i < count; ++i) {
    char name[12] = "";
    if (ZERR status = stg().SetSetting(s, STG_SET_uActiveFilter, 0, sizeof i, i)) return status;
    if (ZERR status = stg().GetSetting(s, STG_SET_szLabel, 0, sizeof name, name)) return status;
    if (std::string(name) == label) return 0;
  }
  return ZERR_UNKNOWN_FORMAT;
}

// The new page takes the session's compression and format flags.
ZERR describe_page(ZVStorageHandle s, ImageDesc page) {
  DWORD code = 0, flags = 0;
  stg().GetSetting(s, STG_SET_dwfCompression, 0, sizeof code, &code);
  stg().GetSetting(s, STG_SET_dwfCompFormat, 0, sizeof flags, &flags);
  ZERR status = 0;
  SetImageAttr(page, IMGATTR_COMPFORMAT, code, &status);
  if (status == 0) SetImageAttr(page, IMGATTR_FORMATFLAGS, flags, &status);
  return status;
}

bool holds_lines(ImageDesc image) {
  ZERR status = 0;
  const DWORD code = GetImageAttr(image, IMGATTR_COMPFORMAT, &status);
  return status == 0 && (code == ZGCOMPRAW || code == ZGCOMPREE || code == ZGCOMPPACKDIB);
}

}  // namespace

DocumentOutput::~DocumentOutput() {
  close_document();
  if (settings_ != 0) IPLSettingsClose(settings_);
  if (library_open_) IPLClose(nullptr, nullptr);
  if (session_ != 0) stg().Close(session_);
}

ZERR DocumentOutput::copy(ImageDesc from, ImageDesc to, bool* coded) {
  *coded = false;
  const ZERR status = IPLImageCopy(from, to, settings_);
  // A copy that moved the coded data made no lines.
  DWORD lines = 0;
  IPLSettingsGet(settings_, IPLS_uLinesDecomped, 0, &lines, sizeof lines);
  *coded = status == 0 && lines > 0 && !holds_lines(to);
  return status;
}

ZERR DocumentOutput::open() {
  if (load_storage_api() == nullptr) return STG_ERR_NOT_LOADED;
  ZVStorageHandle s = 0;
  if (ZERR status = stg().Open(&s)) return status;
  ZERR status = set_text(s, STG_SET_szIniFilename, "Zivra200.ini");
  if (status == 0) status = set_text(s, STG_SET_szStgSection, "WIN32 Storage Filters");
  if (status == 0) status = set_text(s, STG_SET_szDocSection, "WIN32 Document Filters");
  if (status == 0) status = stg().Refresh(s);
  if (status == 0) status = activate(s, kDocumentLabel);
  if (status == 0) status = stg().SetSetting(s, STG_SET_dwfCompression, 0, 4, ZGCOMPG4);
  if (status == 0) status = stg().SetSetting(s, STG_SET_dwfCompFormat, 0, 4, ZGFMT_CODED_MSB_FIRST);
  session_ = s;
  LONG users = 0;
  if (status == 0) status = IPLOpen(&users, nullptr);
  library_open_ = status == 0;
  if (status == 0) status = IPLSettingsOpen(&settings_);
  return status;
}

ZERR DocumentOutput::close_document() {
  if (document_ == 0) return 0;
  const ZERR status = stg().DocClose(session_, document_);
  document_ = 0;
  document_name_.clear();
  return status;
}

namespace {

// An empty file is no document yet: the file a replacement makes for its
// writer is one.
bool empty_file(const std::string& name) {
  struct stat st;
  return ::stat(zwin::native_path(name.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

}  // namespace

// A document made in an empty file, with its first page; *count the page
// count with that page, as the append answers it.
ZERR DocumentOutput::start_document(const std::string& document, DocDesc* doc, ImageDesc* page, DWORD* count) {
  if (ZERR status = stg().DocCreate(session_, document.c_str(), kDocumentLabel, TRUE, count, doc)) return status;
  if (ZERR status = stg().DocCreateImage(session_, *doc, 1, FALSE, page)) {
    stg().DocClose(session_, *doc);
    return status;
  }
  ++*count;
  return 0;
}

// The first page of a job opens the document (or makes it) through the
// storage API's append; the document is kept for the pages after it.
ZERR DocumentOutput::open_document(const std::string& document, ImageDesc* page) {
  DocDesc doc = 0;
  DWORD count = 0;
  const ZERR status = empty_file(document)
                          ? start_document(document, &doc, page, &count)
                          : stg().CreateDoc(session_, document.c_str(), 0, STG_WRITE_APPEND, &doc, page, &count);
  if (status != 0) return status;
  document_ = doc;
  document_name_ = document;
  // The count includes the page being added.
  document_pages_ = count - 1;
  return 0;
}

// A page that could not be written is taken out, and the document let go
// (so the next append opens it afresh, as it now is on disk).
void DocumentOutput::drop_page(ImageDesc page) {
  // Taking out the only page of a new document removes its file.
  if (stg().DocRemoveImage(session_, document_, page) == 0) stg().DocClose(session_, document_);
  document_ = 0;
  document_name_.clear();
}

ZERR DocumentOutput::append(const std::string& document, ImageDesc image, DWORD* pages) {
  if (document_ != 0 && document != document_name_) {
    if (ZERR status = close_document()) return status;
  }
  failed_writing_ = true;
  ImageDesc page = 0;
  ZERR status = document_ != 0 ? stg().DocCreateImage(session_, document_, 0, FALSE, &page)
                               : open_document(document, &page);
  if (status != 0) return status;
  bool coded = false;
  status = describe_page(session_, page);
  if (status == 0) {
    status = copy(image, page, &coded);
    failed_writing_ = status == ZERR_WRITE;
  }
  if (status != 0) {
    drop_page(page);
    return status;
  }
  failed_writing_ = true;
  // The page joins the document here: its data, directory and link are in
  // the file from now on, whether the document stays open or not.
  if ((status = stg().DocCloseImage(session_, document_, page)) != 0) {
    stg().DocClose(session_, document_);
    document_ = 0;
    document_name_.clear();
    return status;
  }
  *pages = ++document_pages_;
  if (coded) ++pages_coded_;
  return 0;
}

namespace {

// A page file appended; *unwritten names the document and why when the
// page could not be written into it.
ZERR append_file(DocumentOutput& out, const std::string& document, const std::string& source, DWORD* pages,
                 std::string* unwritten) {
  ImageDesc from = 0;
  if (ZERR status = stg().ImageOpen(out.session(), source.c_str(), &from)) return status;
  const ZERR status = out.append(document, from, pages);
  if (status != 0 && out.failed_writing()) *unwritten = zvcli::unwritten(document, document);
  stg().ImageClose(out.session(), from);
  return status;
}

// "zvconvert: DOCUMENT: REASON" on standard error, after the page lines.
void say_unwritten(const std::string& unwritten) {
  std::fflush(stdout);
  std::fprintf(stderr, "zvconvert: %s\n", unwritten.c_str());
}

}  // namespace

int write_document(const std::string& document, const std::vector<std::string>& pages,
                   const std::vector<std::string>& natives) {
  DocumentOutput out;
  if (ZERR status = out.open()) {
    std::fprintf(stderr, "zvconvert: no storage session with the document filter %s: status %d\n", kDocumentLabel,
                 status);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  DWORD count = 0;
  int failed = 0;
  long long bytes_in = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string unwritten;
    const ZERR status = append_file(out, document, natives[i], &count, &unwritten);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    bytes_in += file_size(natives[i]);
    if (status != 0) ++failed;
    std::printf("page %zu/%zu %s -> %s page %lu [G4] %.1f ms%s\n", i + 1, pages.size(), pages[i].c_str(),
                document.c_str(), static_cast<unsigned long>(count), ms,
                status == 0 ? "" : (" FAILED status " + std::to_string(status)).c_str());
    if (!unwritten.empty()) say_unwritten(unwritten);
  }
  if (ZERR status = out.close_document()) {
    std::printf("document %s not closed: status %d\n", document.c_str(), status);
    say_unwritten(zvcli::unwritten(document, document));
    ++failed;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("summary: pages=%zu failed=%d document_pages=%lu seconds=%.3f pages_per_second=%.1f bytes_in=%lld "
              "bytes_out=%lld\n",
              pages.size(), failed, static_cast<unsigned long>(count), seconds,
              seconds > 0 ? static_cast<double>(pages.size()) / seconds : 0.0, bytes_in, file_size(document));
  return failed == 0 ? 0 : 1;
}
