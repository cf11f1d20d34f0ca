// A session setting read through ZRQ_Get: one from the session's own table,
// one routed to the software source's module (its dwPrivateSetBase, then its
// own table); beside them the settings-table read that the first ends in.
// And a session opened and closed on a software source, with the source
// module and the scheduler (an empty chain) created as a board open does.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "session/session.h"
#include "session/session_modules.h"
#include "session/session_table.h"
#include "temp_root.h"
#include "win/path.h"
#include "windows.h"
#include "zrq310.h"

namespace {

void write(const std::string& windows, const std::string& text) {
  std::ofstream(zwin::native_path(windows.c_str()), std::ios::binary) << text;
}

// Dates a file an hour back: the profile cache reads a file changed in the
// last two seconds again on every call, which a session running for real
// meets only just after a change.
void age(const std::string& windows) {
  std::filesystem::last_write_time(zwin::native_path(windows.c_str()),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

ZERR open_software(HANDLE* session);

void set_up_root() {
  static const bool done = [] {
    zbench::temp_root();
    zwin::windows_directory_native();
    write("C:\\WINDOWS\\Zivra200.ini",
          "[Defaults]\r\nDefaultSource32=Soft\r\nZPMPath=\r\n"
          "[Sources32_200]\r\nSoft=soft1|||\r\n"
          "[soft1]\r\nImageSource=SWSOURCE.ZPM\r\nImageSourceIni=bench.ini\r\nImageSourceIniSection=SOURCE\r\n"
          "Scheduler=SCHEDMOD.ZPM\r\nSchedulerIni=bench.ini\r\nSchedulerIniSection=CHAIN\r\n");
    write("C:\\WINDOWS\\bench.ini", "[CHAIN]\r\nbEnable=1\r\nProcessCount=0\r\n[SOURCE]\r\ndwDpi=8\r\n");
    // The first open writes the [Clearvane] keys; later ones find them.
    HANDLE s = 0;
    open_software(&s);
    ZVClose(s);
    age("C:\\WINDOWS\\Zivra200.ini");
    age("C:\\WINDOWS\\bench.ini");
    return true;
  }();
  (void)done;
}

// Opens a session on the software source and its modules.
ZERR open_software(HANDLE* session) {
  if (ZERR status = ZVOpen(session)) return status;
  ZVSession& s = *ZVSessionResolve(*session);
  if (ZERR status = zrq::modules::create_source(s)) return status;
  if (ZERR status = zrq::modules::create_scheduler(s)) return status;
  s.bBoardOpen = TRUE;
  return ZERR_OK;
}

HANDLE bench_session() {
  static const HANDLE session = [] {
    set_up_root();
    HANDLE s = 0;
    open_software(&s);
    return s;
  }();
  return session;
}

void BM_GetOrdinarySetting(benchmark::State& state) {
  const HANDLE s = bench_session();
  DWORD value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ZRQ_Get(s, ZVS_uBarHeight, 0, sizeof value, &value));
  if (value != 50) state.SkipWithError("no session");
}
BENCHMARK(BM_GetOrdinarySetting);

void BM_GetRoutedSetting(benchmark::State& state) {
  const HANDLE s = bench_session();
  DWORD value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ZRQ_Get(s, ZVS_srGet_modes_dpi, 0, sizeof value, &value));
  if (value != 8) state.SkipWithError("the source module did not answer");
}
BENCHMARK(BM_GetRoutedSetting);

void BM_TableReadAlone(benchmark::State& state) {
  const HANDLE s = bench_session();
  ZVSession& session = *ZVSessionResolve(s);
  const ZCLSETTable table = zrq::session::table();
  DWORD value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZCLSETGet(table, &session, ZVS_uBarHeight, 0, sizeof value, 0, 0, &value, nullptr));
  }
}
BENCHMARK(BM_TableReadAlone);

void BM_OpenCloseSoftwareSource(benchmark::State& state) {
  set_up_root();
  for (auto _ : state) {
    HANDLE s = 0;
    if (open_software(&s) != ZERR_OK) state.SkipWithError("the software source did not open");
    ZVClose(s);
  }
}
BENCHMARK(BM_OpenCloseSoftwareSource)->Unit(benchmark::kMicrosecond);

}  // namespace
