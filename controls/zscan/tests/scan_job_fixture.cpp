/*
 * Runs a form with one scan control over a simulated board and records the calls that control
 * makes to its engine. SetUp opens the board, creates the control, saves the library's table of
 * engine entries and puts recording wrappers in its place. Each wrapper logs a name, then returns
 * the answer a test set for that name or forwards to the saved entry. Wrappers and tests share one
 * recorder, which SetUp and TearDown both reset. TearDown puts the saved table back before the
 * control goes.
 */
#include "scan_job_fixture.h"

#include <filesystem>

#include "filterhub.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"

namespace zscantest {
namespace {

// Filled in SetUp before the live table is overwritten. The wrappers must forward through this
// copy; through the live table they would call themselves without end.
zscan::JobEngine g_engine{};  // the engine's own entries

JobRecorder& the_recorder() {
  static JobRecorder r;
  return r;
}

// The answer a test gave for the entry, else the engine's.
template <class F>
ZERR answer(const char* name, F&& engine) {
  // The name is logged first, so a call answered by the test still counts. Such an answer gets
  // none of the call's arguments, and the engine is not called at all.
  JobRecorder& r = the_recorder();
  r.log.push_back(name);
  if (auto found = r.answers.find(name); found != r.answers.end()) return found->second();
  return engine();
}

ZERR WINAPI scan_job(HANDLE s, LONG pages) {
  return answer(pages == -1 ? "ZVScanJob(-1)" : "ZVScanJob(1)", [&] { return g_engine.scan_job(s, pages); });
}
ZERR WINAPI disk_job(HANDLE s, LONG pages) {
  return answer("ZVDiskJob", [&] { return g_engine.disk_job(s, pages); });
}
// The hook sees both records before the lookup, so it runs even when a set answer keeps the engine
// out.
ZERR WINAPI scan_start(HANDLE s, ZVAnnotationRecord* a, ZVEndorserRecord* e) {
  if (the_recorder().scan_start_seen) the_recorder().scan_start_seen(a, e);
  return answer("ZVScanStart", [&] { return g_engine.scan_start(s, a, e); });
}
ZERR WINAPI disk_start(HANDLE s, ImageDesc image, ZVAnnotationRecord* a) {
  return answer("ZVDiskStart", [&] { return g_engine.disk_start(s, image, a); });
}
// A set answer wins over the image_store hook, and the hook over the engine.
ZERR WINAPI image_store(HANDLE s, ImageDesc image, BOOL* done) {
  JobRecorder& r = the_recorder();
  return answer("ZRQ_ImageStore", [&] {
    return r.image_store ? r.image_store(s, image, done) : g_engine.image_store(s, image, done);
  });
}
ZERR WINAPI scan_abort(HANDLE s) {
  return answer("ZVScanAbort", [&] { return g_engine.scan_abort(s); });
}
ZERR WINAPI disk_abort(HANDLE s) {
  return answer("ZVDiskAbort", [&] { return g_engine.disk_abort(s); });
}
ZERR WINAPI tasks_flush(HANDLE s) {
  return answer("ZVTasksFlush", [&] { return g_engine.tasks_flush(s); });
}
ZERR WINAPI scanner_stop(HANDLE s, DWORD* n) {
  return answer("ZVScannerStop", [&] { return g_engine.scanner_stop(s, n); });
}
ZERR WINAPI create_doc(ZVStorageHandle st, LPCSTR name, DWORD page, DWORD mode, DocDesc* d, ImageDesc* i,
                       DWORD* pages) {
  return answer("ZVCreateDoc", [&] {
    // Noted whatever the status, but only when the engine is called: after a set answer the image
    // of the earlier document stays. image_copy compares its target with this value.
    const ZERR status = g_engine.create_doc(st, name, page, mode, d, i, pages);
    the_recorder().last_document_image = *i;
    return status;
  });
}
ZERR WINAPI image_copy(ZVStorageHandle st, ImageDesc from, ImageDesc to) {
  JobRecorder& r = the_recorder();
  return answer("ZVStorageImageCopy", [&] {
    if (r.fail_document_copy && to == r.last_document_image) return ZERR{-13};
    if (r.image_copy) return r.image_copy(from, to);
    return g_engine.image_copy(st, from, to);
  });
}
ZERR WINAPI close_doc(ZVStorageHandle st, DocDesc* d, ImageDesc* i) {
  // The page start's close of its source is no part of the page's road.
  if (*d == 0 && *i == 0) return g_engine.close_doc(st, d, i);
  return answer("ZVCloseDoc", [&] { return g_engine.close_doc(st, d, i); });
}
ZERR WINAPI remove_doc_image(ZVStorageHandle st, DocDesc d, ImageDesc i) {
  return answer("ZVStorageDocRemoveImage", [&] { return g_engine.remove_doc_image(st, d, i); });
}

// Filled by position, so the order must follow JobEngine's members. scan_abort, disk_abort and
// tasks_flush share a signature, and swapping them would still compile.
constexpr zscan::JobEngine kRecorded = {&scan_job,   &disk_job,     &scan_start, &disk_start, &image_store,
                                        &scan_abort, &disk_abort,   &tasks_flush, &scanner_stop, &create_doc,
                                        &image_copy, &close_doc,    &remove_doc_image};

// A small bitonal page (P4): a frame and a bar.
std::string page_file() {
  // A row of 64 pixels takes 8 bytes, so x counts bytes and the side edges are 8 pixels wide. The
  // bar covers rows 11 to 19.
  std::string text = "P4\n64 32\n";
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool edge = y == 0 || y == 31 || x == 0 || x == 7 || (y > 10 && y < 20);
      text.push_back(static_cast<char>(edge ? 0xFF : 0x00));
    }
  }
  return text;
}

}  // namespace

JobRecorder& recorder() { return the_recorder(); }

std::string ScanJobForm::feeder(int count) {
  std::filesystem::remove_all(ztest::native("C:\\PAGES"));
  // Numbering from 101 keeps three digits up to 899 pages, so the names sort in page order.
  for (int i = 1; i <= count; ++i) ztest::write_file("C:\\PAGES\\p" + std::to_string(100 + i) + ".pbm", page_file());
  return ztest::native("C:\\PAGES");
}

// The board is loaded afresh with this test's feeder, also after a test
// that left a board of its own on the bus.
void forget_the_board() {
  zwin::kernel::unload_service("acb");
  zwin::kernel::testing::forget_bus_configuration();
}

void ScanJobForm::SetUp() {
  ZScanForm::SetUp();
  forget_the_board();
  zdtest::SessionOptions options;
  options.open = false;
  options.reserve = false;
  options.diskSource = disk_source_;
  options.slot["ScannerPages"] = feeder(sheets_);
  // Applied after ScannerPages, so a test's own key replaces even that one.
  for (const auto& [key, value] : slot_keys_) options.slot[key] = value;
  board_ = std::make_unique<zdtest::SimulatedSession>(options);
  ASSERT_EQ(board_->open(), 0) << board_->failed_step();
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                    ztest::read_file("C:\\WINDOWS\\Zivra200.ini") +
                        "\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  form_->set_user_mode(TRUE);
  auto entry = reinterpret_cast<zscan::JobEngine* (*)()>(
      reinterpret_cast<void*>(GetProcAddress(scan_library_, "ZScanJobEngine")));
  ASSERT_NE(entry, nullptr);
  engine_ = entry();
  saved_ = *engine_;
  g_engine = saved_;
  *engine_ = kRecorded;
  // Reset after the control is made, so the log starts empty for the test body.
  recorder() = JobRecorder{};
  form_->on_event([this](const zv::container::Event& e) {
    if (e.control != "Scan1") return;
    // PageDone and Error with their numbers.
    log().push_back(e.args.empty() ? e.name : e.name + "(" + std::to_string(*e.args[0].piVal) + ")");
    // The handler runs after its event is logged, so whatever it triggers is logged behind the
    // event.
    if (auto found = handlers_.find(e.name); found != handlers_.end()) found->second(e);
  });
}

// The listener goes first, so removing the control can't reach a test's handlers.
void ScanJobForm::TearDown() {
  form_->on_event(nullptr);
  handlers_.clear();
  if (engine_ != nullptr) *engine_ = saved_;
  form_->remove_all();
  board_.reset();
  recorder() = JobRecorder{};
  forget_the_board();
  ZScanForm::TearDown();
}

// A failed assertion leaves only this function; the calling test goes on.
void ScanJobForm::reserve(bool disk) {
  // Pages go into documents: a new control's reset chose its default, TIFF.
  ASSERT_EQ(put("Scan1", u"IOStgFlt", text_value("MTIFF")), 0);
  ASSERT_EQ(put("Scan1", u"DeviceAlias", text_value(disk ? "Disk" : "Desk")), 0);
  ASSERT_EQ(action(1), 0);
}

CZScanCtrl& ScanJobForm::control() {
  Held scan = get("Scan1");
  IUnknown* unknown = nullptr;
  scan->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  auto* c = static_cast<CZScanCtrl*>(COleControl::FromUnknown(unknown));
  unknown->Release();
  // The reference holds no count of its own and is valid only while the form keeps the control.
  return *c;
}

LONG ScanJobForm::get_long(const char16_t* property) {
  Held scan = get("Scan1");
  Answer a;
  invoke(a, scan, property, DISPATCH_PROPERTYGET);
  // A failed get comes back as a large negative number: error 380 gives -1000380.
  if (a.hr != S_OK) return -1000000 - a.number();
  VARIANT v{};
  VariantChangeType(&v, &a.result, 0, VT_I4);
  return v.lVal;
}

size_t ScanJobForm::count(const std::string& entry) const {
  return static_cast<size_t>(std::count(recorder().log.begin(), recorder().log.end(), entry));
}

std::string ScanJobForm::joined() const {
  std::string text;
  // Each entry is followed by a space, the last one too, so an expected text must end with one.
  for (const std::string& s : recorder().log) text += s + " ";
  return text;
}

}  // namespace zscantest
