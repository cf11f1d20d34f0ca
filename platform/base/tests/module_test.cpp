#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "open_count.h"
#include "test_files.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/system.h"
#include "win/time.h"

namespace {

std::string root() { return std::getenv("ZIVRA_ROOT"); }

template <class F>
F as(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

int call_x(HMODULE module) {
  FARPROC x = GetProcAddress(module, "X");
  return x == nullptr ? -1 : as<int (*)()>(x)();
}

TEST(ModuleLoad, BareNamesMatchWithoutCase) {
  struct Case {
    const char* name;
    int x;
  } cases[] = {
      {"ZWTESTA.DLL", 101},
      {"zwtesta", 101},    // ".DLL" is added to a name without an extension
      {"ZwTestB.ZPM", 200},
      {"ZWTESTB.zpm", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMODULE m = LoadLibraryA(c.name);
    ASSERT_NE(m, 0u) << GetLastError();
    EXPECT_EQ(call_x(m), c.x);
    EXPECT_TRUE(FreeLibrary(m));
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("ZWTESTB."), 0u) << "a trailing dot means no extension at all";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ModuleLoad, SameLibraryCountsAndUnloadsAtZero) {
  std::string native = ztest::output_dir() + "/ZWTESTA.DLL";  // odd case in a native path too
  HMODULE a1 = LoadLibraryA("ZwTestA.Dll");
  HMODULE a2 = LoadLibraryA(native.c_str());
  HMODULE a3 = LoadLibraryA("zwtesta.dll");
  ASSERT_NE(a1, 0u);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(a1, a3);
  HMODULE b = LoadLibraryA("zwtestb.zpm");
  EXPECT_NE(b, a1);
  FreeLibrary(b);
  EXPECT_EQ(call_x(a1), 101);
  EXPECT_EQ(call_x(a1), 102);
  EXPECT_TRUE(FreeLibrary(a1));
  EXPECT_TRUE(FreeLibrary(a1));
  EXPECT_EQ(call_x(a1), 103) << "still loaded once";
  EXPECT_TRUE(FreeLibrary(a1));
  EXPECT_FALSE(FreeLibrary(a1)) << "unloaded: the handle is dead";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetProcAddress(a1, "X"), nullptr);
  HMODULE again = LoadLibraryA("ZWTESTA.DLL");
  EXPECT_EQ(call_x(again), 101) << "a fresh copy: the library was really unloaded";
  FreeLibrary(again);
}

TEST(ModuleLoad, Failures) {
  ztest::write_file("C:\\WINDOWS\\NOTALIB.DLL", "MZ this is not a library");
  ztest::write_file("C:\\WINDOWS\\SHORT.DLL", "\x7f" "ELF");
  ::mkdir((root() + "/c/WINDOWS/FOLDER.DLL").c_str(), 0755);
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 2);
  ASSERT_GT(n, 0);
  exe[n] = '.';  // no extension: ".DLL" would be added to a bare program name
  exe[n + 1] = '\0';
  struct Case {
    const char* name;
    DWORD error;
  } cases[] = {
      {"NOSUCH.DLL", ERROR_FILE_NOT_FOUND},
      {"C:\\NODIR\\NOSUCH.DLL", ERROR_FILE_NOT_FOUND},
      {"notalib.dll", ERROR_BAD_EXE_FORMAT},
      {"C:\\WINDOWS\\SHORT.DLL", ERROR_BAD_EXE_FORMAT},
      {exe, ERROR_BAD_EXE_FORMAT},  // a program is not a library
      {"FOLDER.DLL", ERROR_FILE_NOT_FOUND},
      {"C:\\WINDOWS\\FOLDER.DLL", ERROR_ACCESS_DENIED},
      {"ZwTestNeeds.dll", ERROR_MOD_NOT_FOUND},
      {"ZwTestUndef.dll", ERROR_PROC_NOT_FOUND},
      {"", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(c.name), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(LoadLibraryA(nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A load reads the library's file once (the dynamic loader's own open); a
// load of a library already held, or a bare name found by the search, opens
// nothing more.
// The library is loaded from a copy of this test's own: the watch counts
// every process's opens, and other tests load the build's file at the same
// time.
TEST(ModuleLoad, OpensTheFileOnce) {
  const std::string a = ztest::native("C:\\ONLYHERE\\ZwTestA.Dll");
  std::filesystem::create_directories(ztest::native("C:\\ONLYHERE"));
  std::filesystem::copy_file(ztest::output_dir() + "/ZwTestA.Dll", a);
  ztest::write_file("C:\\WINDOWS\\NOTALIB.DLL", "MZ this is not a library");
  struct Case {
    const char* name;
    std::string file;
    int opens;
    bool loads;
  } cases[] = {
      {"C:\\ONLYHERE\\ZWTESTA.DLL", a, 1, true},
      {"zwtesta", a, 0, true},  // held from the line before
      {"notalib.dll", ztest::native("C:\\WINDOWS\\NOTALIB.DLL"), 1, false},
  };
  std::vector<HMODULE> held;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMODULE m = 0;
    EXPECT_EQ(ztest::opens_of(c.file, [&] { m = LoadLibraryA(c.name); }), c.opens);
    EXPECT_EQ(m != 0, c.loads);
    if (m != 0) held.push_back(m);
  }
  for (HMODULE m : held) EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("ZWTESTA.DLL"), 0u);
}

TEST(ModuleLoad, SearchOrder) {
  namespace fs = std::filesystem;
  std::string a = ztest::output_dir() + "/ZwTestA.Dll", b = ztest::output_dir() + "/zwtestb.zpm";
  fs::create_directories(root() + "/modules");
  struct Case {
    const char* module_folder_copy;  // which library the module folder holds as ORDERED.DLL
    const char* system_copy;
    const char* windows_copy;
    int x;
  } cases[] = {
      {nullptr, "b", "a", 200},   // the system folder before the Windows folder
      {nullptr, nullptr, "a", 101},
      {"a", "b", "b", 101},       // the module folder first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    auto place = [&](const char* which, const std::string& folder) {
      fs::remove(folder + "/ordered.dll");
      if (which != nullptr) fs::copy_file(which[0] == 'a' ? a : b, folder + "/ordered.dll");
    };
    place(c.module_folder_copy, root() + "/modules");
    place(c.system_copy, root() + "/c/WINDOWS/SYSTEM32");
    place(c.windows_copy, root() + "/c/WINDOWS");
    if (c.module_folder_copy != nullptr) ::setenv("ZIVRA_MODULE_PATH", (root() + "/modules").c_str(), 1);
    HMODULE m = LoadLibraryA("ORDERED.DLL");
    ::unsetenv("ZIVRA_MODULE_PATH");
    ASSERT_NE(m, 0u) << GetLastError();
    EXPECT_EQ(call_x(m), c.x);
    FreeLibrary(m);
  }
}

TEST(ModuleProcs, NamesAndDecorations) {
  HMODULE b = LoadLibraryA("ZWTESTB.ZPM");
  ASSERT_NE(b, 0u);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"X", true},          {"_X@24", true},      {"Other", true},   {"_Other@8", true},
      {"x", false},         {"_X@", false},       {"_X@2a", false},  {"X@24", false},
      {"_Missing@4", false}, {"Missing", false},  {"", false},
      {"malloc", false},    // exported by the C library the module uses, not by the module
      {"GetTickCount", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    FARPROC p = GetProcAddress(b, c.name);
    EXPECT_EQ(p != nullptr, c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
  }
  auto other = as<int (*)(int, int)>(GetProcAddress(b, "_Other@8"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other(6, 7), 42);
  EXPECT_EQ(GetProcAddress(b, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(b, reinterpret_cast<LPCSTR>(uintptr_t{1})), nullptr) << "ordinals are refused unread";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  FreeLibrary(b);
}

TEST(ModuleProcs, BadModuleHandles) {
  HGLOBAL memory = GlobalAlloc(GHND, 4);
  for (HMODULE bad : {HMODULE{0}, HMODULE{0xFFFFFFFF}, HMODULE{0x00700003}, memory}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(GetProcAddress(bad, "X"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(bad));
  }
  char buffer[16];
  EXPECT_EQ(GetModuleFileNameA(memory, buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GlobalSize(memory), 4u);
  GlobalFree(memory);
}

TEST(ModuleHandle, FindsLoadedLibrariesAndTheProgram) {
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleA("ZWTESTA.DLL"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  HMODULE a = LoadLibraryA("zwtesta.dll");
  EXPECT_EQ(GetModuleHandleA("ZWTESTA.DLL"), a);
  EXPECT_EQ(GetModuleHandleA("ZwTestA"), a);
  EXPECT_EQ(GetModuleHandleA((ztest::output_dir() + "/zwtesta.dll").c_str()), a);
  EXPECT_EQ(GetModuleHandleA("C:\\ZwTestA.Dll"), 0u) << "a path must name the loaded file";
  EXPECT_TRUE(FreeLibrary(a)) << "GetModuleHandleA does not count";
  EXPECT_EQ(GetModuleHandleA("ZWTESTA.DLL"), 0u);

  HMODULE program = GetModuleHandleA(nullptr);
  EXPECT_NE(program, 0u);
  EXPECT_EQ(GetModuleHandleA(nullptr), program);
  EXPECT_TRUE(FreeLibrary(program));
  EXPECT_EQ(GetModuleHandleA(nullptr), program) << "the program's handle stays";

  // A library the program was linked with, not loaded by name.
  HMODULE base = GetModuleHandleA("LIBZWINBASE.SO");
  ASSERT_NE(base, 0u);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(base, "GetTickCount")), reinterpret_cast<void*>(&GetTickCount));
}

// The names of the program and of the libraries it was linked with are the
// process's for its life: asking for them leaves no handle for a caller to
// close, as a count of the handles left open sees; a load by name does.
TEST(ModuleHandle, NamesTheProcessHoldsAreNotCountedAsLeftOpen) {
  const DWORD before = zwin_handle_count();
  EXPECT_NE(GetModuleHandleA(nullptr), 0u);
  EXPECT_NE(GetModuleHandleA("libzwinbase.so"), 0u);
  EXPECT_NE(GetModuleHandleA("LIBSTDC++.SO.6"), 0u);
  EXPECT_EQ(zwin_handle_count(), before);
  HMODULE a = LoadLibraryA("ZWTESTA.DLL");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(zwin_handle_count(), before + 1);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(zwin_handle_count(), before);
}

TEST(ModuleHandle, TheProcessListsItsProgramAndTheLibrariesItLoaded) {
  const auto listed = [] {
    DWORD needed = 0;
    EXPECT_TRUE(EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed));
    std::vector<HMODULE> handles(needed / sizeof(HMODULE));
    DWORD again = 0;
    EXPECT_TRUE(EnumProcessModules(GetCurrentProcess(), handles.data(), needed, &again));
    EXPECT_EQ(again, needed);
    return handles;
  };
  HMODULE a = LoadLibraryA("zwtesta.dll");
  ASSERT_NE(a, 0u);
  std::vector<HMODULE> handles = listed();
  ASSERT_GE(handles.size(), 2u);
  EXPECT_EQ(handles[0], GetModuleHandleA(nullptr)) << "the program comes first";
  EXPECT_NE(std::find(handles.begin(), handles.end(), a), handles.end());

  // An array too small for all is filled as far as it goes.
  HMODULE first[1] = {0};
  DWORD needed = 0;
  EXPECT_TRUE(EnumProcessModules(GetCurrentProcess(), first, sizeof first, &needed));
  EXPECT_EQ(first[0], handles[0]);
  EXPECT_EQ(needed, handles.size() * sizeof(HMODULE));

  EXPECT_TRUE(FreeLibrary(a));
  handles = listed();
  EXPECT_EQ(std::find(handles.begin(), handles.end(), a), handles.end()) << "a freed library is gone";

  SetLastError(0);
  EXPECT_FALSE(EnumProcessModules(GetCurrentProcess(), first, sizeof first, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(EnumProcessModules(GetCurrentProcess(), nullptr, sizeof first, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(EnumProcessModules(static_cast<HANDLE>(4), first, sizeof first, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A library that asks for its own handle while it loads is counted like any
// other: its last FreeLibrary unloads it and the next load is a fresh one. A
// library the program was linked with stays, however it is loaded and freed.
TEST(ModuleHandle, ALibraryAskingForItselfWhileItLoadsStillUnloads) {
  HMODULE m = LoadLibraryA("ZwTestSelf.dll");
  ASSERT_NE(m, 0u);
  EXPECT_EQ(as<HMODULE (*)()>(GetProcAddress(m, "Self"))(), m) << "the handle its load gives back";
  EXPECT_EQ(call_x(m), 301);
  HMODULE again = LoadLibraryA("ZWTESTSELF.DLL");
  EXPECT_EQ(again, m);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(call_x(m), 302) << "still loaded while one load remains";
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("ZwTestSelf.dll"), 0u);
  m = LoadLibraryA("ZwTestSelf.dll");
  EXPECT_EQ(call_x(m), 301) << "loaded afresh";
  EXPECT_TRUE(FreeLibrary(m));

  HMODULE base = GetModuleHandleA("LIBZWINBASE.SO");
  ASSERT_NE(base, 0u);
  char path[4096] = {};
  ASSERT_GT(GetModuleFileNameA(base, path, sizeof path), 0u);
  EXPECT_EQ(LoadLibraryA(path), base);
  EXPECT_TRUE(FreeLibrary(base));
  EXPECT_EQ(GetModuleHandleA("LIBZWINBASE.SO"), base) << "a linked library's handle stays";
}

TEST(ModuleHandle, FileNames) {
  HMODULE a = LoadLibraryA("ZWTESTA.DLL");
  std::string expected = std::filesystem::canonical(ztest::output_dir() + "/ZwTestA.Dll").string();
  DWORD length = static_cast<DWORD>(expected.size());
  char buffer[4096];
  EXPECT_EQ(GetModuleFileNameA(a, buffer, sizeof buffer), length);
  EXPECT_EQ(buffer, expected);
  std::memset(buffer, '#', sizeof buffer);
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(a, buffer, length), length) << "cut: the size comes back";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(buffer), expected.substr(0, length - 1));
  EXPECT_EQ(buffer[length], '#') << "nothing written past the size";
  EXPECT_EQ(GetModuleFileNameA(a, buffer, 0), 0u);
  EXPECT_EQ(GetModuleFileNameA(a, buffer, length + 1), length);
  ASSERT_GT(GetModuleFileNameA(0, buffer, sizeof buffer), 0u);
  EXPECT_EQ(std::filesystem::path(buffer).filename(), "platform_base_tests");
  EXPECT_EQ(buffer, std::filesystem::canonical("/proc/self/exe").string());
  FreeLibrary(a);
}

// A library loaded through a linked folder is named by its resolved file,
// and keeps that name after the link is gone (callers compare it as it is).
TEST(ModuleHandle, FileNameIsResolvedAtLoad) {
  const std::filesystem::path link = ztest::native("C:\\MODLINK");
  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink(ztest::output_dir(), link);
  HMODULE b = LoadLibraryA((link / "zwtestb.zpm").c_str());
  ASSERT_NE(b, 0u) << GetLastError();
  std::filesystem::remove(link);
  char buffer[4096];
  ASSERT_GT(GetModuleFileNameA(b, buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer, std::filesystem::canonical(ztest::output_dir() + "/zwtestb.zpm").string());
  FreeLibrary(b);
}

// A link in the program's own folder, to a library elsewhere or beside it:
// the loaded library is named by the file the link leads to, found by bare
// name and by full path alike.
TEST(ModuleHandle, ALinkInTheProgramFolderIsNamedByItsTarget) {
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::string target = std::filesystem::canonical(ztest::output_dir() + "/zwtestb.zpm").string();
  const std::string name = "ZWLINK" + std::to_string(::getpid()) + ".ZPM";
  const std::filesystem::path link = program / name;
  std::filesystem::remove(link);
  std::filesystem::create_symlink(target, link);
  for (const std::string& wanted : {name, link.string()}) {
    SCOPED_TRACE(wanted);
    HMODULE b = LoadLibraryA(wanted.c_str());
    ASSERT_NE(b, 0u) << GetLastError();
    char buffer[4096];
    ASSERT_GT(GetModuleFileNameA(b, buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer, target);
    FreeLibrary(b);
  }
  std::filesystem::remove(link);
}

TEST(ModuleHandle, ErrorModeIsKept) {
  UINT first = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(first), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

TEST(ModuleLoad, ThreadsLoadAndFreeTogether) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        HMODULE m = LoadLibraryA("ZWTESTB.ZPM");
        ASSERT_NE(m, 0u);
        ASSERT_EQ(call_x(m), 200);
        ASSERT_TRUE(FreeLibrary(m));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(GetModuleHandleA("ZWTESTB.ZPM"), 0u);
}

}  // namespace
