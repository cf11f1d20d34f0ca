/*
 * Exercises the Win32 registry calls from outside: creating, querying, enumerating and deleting
 * keys, then the files in the CONFIG folder that hold the roots. Small helpers store and read back
 * values, and a scope holder closes handles, so a test body is mostly calls and expected status
 * codes. Forked children stand for other programs using the same store; they report only through
 * their exit code, since a failure recorded in a child never reaches the parent's test result.
 * Later tests damage, replace or remove the files between calls. Exact expectations, such as full
 * subkey lists, need a store without leftovers from another test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "test_files.h"
#include "windows.h"

namespace {

// A key opened or created for a test, closed at the end.
struct Key {
  // Zero means nothing is open, so a failed open that leaves it zero is not closed. Keep a Key in
  // the scope that opened it: a copy would close the same handle a second time.
  HKEY h = 0;
  ~Key() {
    if (h != 0) RegCloseKey(h);
  }
};

// The length passed counts the closing NUL, so "yes" is stored as 4 bytes and an empty text as 1.
LONG set_string(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

LONG set_dword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Returns the bytes exactly as stored, closing NUL included, which is why callers compare with
// forms like std::string("yes", 4). A failed query gives a string of length 0, distinct from a
// stored empty string of length 1; pass status to learn which error it was. Values over 256 bytes
// do not fit the buffer and also come back as a failure.
std::string get_string(HKEY key, const char* name, LONG* status = nullptr) {
  char buffer[256] = {};
  DWORD size = sizeof buffer, type = 0;
  LONG s = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  if (status != nullptr) *status = s;
  return s == ERROR_SUCCESS ? std::string(buffer, size) : std::string();
}

// The checks are not fatal, so a failed query is recorded and the test goes on with whatever value
// holds, 0 if nothing was written to it. In a forked child such a record would be lost.
DWORD get_dword(HKEY key, const char* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  return value;
}

// Collects the direct children by asking for index 0, 1, 2 and so on until the registry reports no
// more items. The key should not change meanwhile, because indexes would shift.
std::vector<std::string> subkeys(HKEY key) {
  std::vector<std::string> names;
  char name[64];
  for (DWORD i = 0;; ++i) {
    // The size goes in as room in the buffer and comes out as the name's length without NUL, so it
    // has to be reset on each turn; otherwise a short name would shrink the room for the next.
    DWORD size = sizeof name;
    LONG s = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (s == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(s, ERROR_SUCCESS);
    // An unexpected error has to end the loop too, or an error that repeats for each index would
    // keep it running forever.
    if (s != ERROR_SUCCESS) break;
    EXPECT_EQ(size, std::strlen(name));
    names.emplace_back(name);
  }
  return names;
}

TEST(Registry, CreateSetAndReadBackMatchingWithoutCase) {
  Key k;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\Settings", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k.h, &disposition),
            ERROR_SUCCESS);
  // Holds only if this key was not in the store before the test.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(set_dword(k.h, "StopMode", 3), ERROR_SUCCESS);
  ASSERT_EQ(set_string(k.h, nullptr, "C:\\Osprey"), ERROR_SUCCESS);  // the default value
  ASSERT_EQ(set_string(k.h, "Empty", ""), ERROR_SUCCESS);

  // The same path in other letter case has to open the first key rather than make a second one
  // beside it.
  Key again;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\zivra\\OSPREY\\1.0\\settings", 0, nullptr, 0, KEY_READ,
                            nullptr, &again.h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(get_dword(again.h, "stopmode"), 3u);
  // Stored under a null name and read under an empty one: both mean the default value. The length
  // 10 is nine characters and the NUL.
  EXPECT_EQ(get_string(again.h, ""), std::string("C:\\Osprey", 10));
  // An empty string comes back as its one NUL, as it was stored.
  EXPECT_EQ(get_string(again.h, "EMPTY"), std::string(1, '\0'));

  // The other roots are separate.
  Key other;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zivra", 0, KEY_READ, &other.h), ERROR_FILE_NOT_FOUND);
  // The failed open must leave no handle behind, or the holder would try to close it.
  EXPECT_EQ(other.h, 0u);
}

TEST(Registry, QueryReportsSizesAndShortBuffers) {
  Key k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Zv.Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(set_string(k.h, "Name", "twelve chars"), ERROR_SUCCESS);
  DWORD size = 0, type = 0;
  // A null data pointer with a size asks only how much room is needed: 12 characters and the NUL
  // make 13.
  EXPECT_EQ(RegQueryValueExA(k.h, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  char small[8];
  std::memset(small, '#', sizeof small);
  // The call is told of 4 bytes although the array has 8, so the '#' at index 4 shows whether it
  // wrote past the stated room. The size must come back as the full 13, for a caller to retry
  // with.
  size = 4;
  EXPECT_EQ(RegQueryValueExA(k.h, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(small[4], '#');
  EXPECT_EQ(RegQueryValueExA(k.h, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A buffer without a size is refused, since the call could not know how much it may write.
  EXPECT_EQ(RegQueryValueExA(k.h, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST(Registry, EnumeratesSubkeysInOrderAndValuesAsSet) {
  Key k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\OEM", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k.h, nullptr),
            ERROR_SUCCESS);
  // "gamma\\deep" creates two levels in one call, and only "gamma" is a direct child. The names
  // are given out of order so that the listing must sort them.
  for (const char* name : {"beta", "Alpha", "gamma\\deep", "Beta2"}) {
    Key sub;
    ASSERT_EQ(RegCreateKeyExA(k.h, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub.h, nullptr), ERROR_SUCCESS);
  }
  // Order ignores case: "beta" comes before "Beta2", where a plain byte comparison would put
  // "Beta2" first.
  EXPECT_EQ(subkeys(k.h), (std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma"}));
  ASSERT_EQ(set_dword(k.h, "zeta", 1), ERROR_SUCCESS);
  ASSERT_EQ(set_dword(k.h, "alpha", 2), ERROR_SUCCESS);
  ASSERT_EQ(set_dword(k.h, "ZETA", 3), ERROR_SUCCESS);  // the same value again

  char name[80];
  BYTE data[80];
  std::vector<std::pair<std::string, DWORD>> seen;
  for (DWORD i = 0;; ++i) {
    DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
    LONG s = RegEnumValueA(k.h, i, name, &name_size, nullptr, &type, data, &data_size);
    if (s == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(s, ERROR_SUCCESS);
    DWORD v;
    // Copied rather than cast, because a byte array need not be aligned for a DWORD.
    std::memcpy(&v, data, 4);
    seen.emplace_back(name, v);
  }
  // Values keep the order in which they were first set, not a sorted one. Setting "ZETA" replaced
  // the data with 3 but kept the first spelling and position.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, DWORD>>{{"zeta", 3}, {"alpha", 2}}));

  DWORD name_size = 4;  // "zeta" needs 5 with its NUL
  EXPECT_EQ(RegEnumValueA(k.h, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // Index 1 is "beta", whose four letters do not fit in 3 even without a NUL.
  name_size = 3;
  EXPECT_EQ(RegEnumKeyExA(k.h, 1, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST(Registry, DeletesKeysValuesAndTrees) {
  Key k, child;
  // One call makes the whole path, so the parent opened next exists without having been created by
  // name.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &child.h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{X}", 0, KEY_ALL_ACCESS, &k.h), ERROR_SUCCESS);
  ASSERT_EQ(set_string(k.h, "ProgID", "Zv.Test.1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k.h, "progid"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k.h, "ProgID"), ERROR_FILE_NOT_FOUND);

  // A key with subkeys is not deleted by RegDeleteKey.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_ACCESS_DENIED);
  // Takes the key with everything below it, and finds it in other letter case. Both handles opened
  // above stay open on purpose for the checks that follow.
  EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "clsid\\{x}"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_FILE_NOT_FOUND);
  // Handles to the deleted keys say so.
  EXPECT_EQ(set_dword(child.h, "x", 1), ERROR_KEY_DELETED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(k.h, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  Key clsid;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &clsid.h), ERROR_SUCCESS);
  // The tree delete removed {X} but not its parent, which is now empty and can go by the plain
  // delete.
  EXPECT_TRUE(subkeys(clsid.h).empty());
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);  // a root stays
}

TEST(Registry, ChecksAccessAndHandles) {
  Key rw, ro;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &rw.h,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, KEY_READ, &ro.h), ERROR_SUCCESS);
  // Rights belong to the handle, not the key: the same key is open for writing through rw. As this
  // write is refused, "x" never exists, and the delete below must still answer access denied
  // rather than not found, so rights are checked before the lookup.
  EXPECT_EQ(set_dword(ro.h, "x", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(ro.h, "x"), ERROR_ACCESS_DENIED);
  HKEY sub = 0;
  EXPECT_EQ(RegCreateKeyExA(ro.h, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  Key q;
  // The right to query values alone does not allow listing subkeys.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, KEY_QUERY_VALUE, &q.h), ERROR_SUCCESS);
  char name[8];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(q.h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);

  // Zero, and two values that no open call here returned, have to be refused both for writing and
  // for closing.
  for (HKEY bad : {HKEY(0), HKEY(0x12345), HKEY(0x80000003u)}) {
    EXPECT_EQ(set_dword(bad, "x", 1), ERROR_INVALID_HANDLE) << bad;
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE) << bad;
  }
  HKEY closed = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // A closed handle stays invalid rather than being accepted a second time.
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &sub), ERROR_BADKEY);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(Registry, NamesAndDataOfAnyBytesSurviveTheFile) {
  Key k;
  // A space, percent sign, tab, a byte above 0x7F and a control byte, used as both key and value
  // name. No backslash, as that would split the path into levels.
  const std::string odd = "a b%c\tw\xB3\x7F=]";
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, odd.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr),
            ERROR_SUCCESS);
  // Includes a zero byte and a newline, which would cut the data short if it were handled as text
  // or as a raw line.
  const BYTE binary[] = {0, 1, 0x0A, 0xFF, 0x25};
  ASSERT_EQ(RegSetValueExA(k.h, odd.c_str(), 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
  // Another process reads what this one wrote.
  const pid_t child = ::fork();
  // The child opens the key by path instead of using the inherited handle. It leaves through
  // _exit, which skips destructors and the rest of the test run that it inherited from the parent.
  if (child == 0) {
    HKEY h = 0;
    BYTE got[16];
    DWORD size = sizeof got, type = 0;
    bool ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, odd.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS &&
              RegQueryValueExA(h, odd.c_str(), nullptr, &type, got, &size) == ERROR_SUCCESS && type == REG_BINARY &&
              size == sizeof binary && std::memcmp(got, binary, size) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal counts as a failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  // Three writers of 20 rounds each leave 60 values in the shared key and 20 in each writer's own
  // key.
  constexpr int kWriters = 3, kEach = 20;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kEach; ++i) {
        HKEY h = 0;
        const std::string key = "Software\\Shared\\W" + std::to_string(w);
        // After the first failure ok stays false and the remaining writes are skipped; the handles
        // then stay 0 and closing them does no more than return an error.
        ok = ok && RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                   nullptr) == ERROR_SUCCESS;
        // The number encodes writer and round, so writer 2 in round 13 stores 2013, and a value
        // that landed under the wrong key would show.
        ok = ok && set_dword(h, ("v" + std::to_string(i)).c_str(), static_cast<DWORD>(w * 1000 + i)) == 0;
        HKEY shared = 0;
        ok = ok && RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                   &shared, nullptr) == ERROR_SUCCESS;
        // All writers change this one key, so a writer that saved a stale copy of the root would
        // erase the others' values. The names differ by writer, so nothing is overwritten by
        // design.
        ok = ok && set_dword(shared, ("w" + std::to_string(w) + "_" + std::to_string(i)).c_str(), 1) == 0;
        RegCloseKey(shared);
        RegCloseKey(h);
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Every child must have ended before the counting starts.
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Key shared;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_READ, &shared.h), ERROR_SUCCESS);
  EXPECT_EQ(subkeys(shared.h), (std::vector<std::string>{"W0", "W1", "W2"}));
  // Serves as both index and count: the loop stops at the first index that fails, which is then
  // the number of values found.
  DWORD values = 0;
  char name[32];
  for (DWORD size = sizeof name; RegEnumValueA(shared.h, values, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                                 ERROR_SUCCESS;
       size = sizeof name) {
    ++values;
  }
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * kEach));
  for (int w = 0; w < kWriters; ++w) {
    Key k;
    ASSERT_EQ(RegOpenKeyExA(shared.h, ("W" + std::to_string(w)).c_str(), 0, KEY_READ, &k.h), ERROR_SUCCESS);
    // Samples rounds 0 and 13 of each writer.
    for (int i = 0; i < kEach; i += 13) EXPECT_EQ(get_dword(k.h, ("v" + std::to_string(i)).c_str()), DWORD(w * 1000 + i));
  }
}

// A change is read by every process at once, though nothing waited for the
// disk: a writer that ends without flushing (as a crash would end it) left
// it whole. RegFlushKey makes the writer wait and checks its handle.
TEST(Registry, ChangesAreSharedAtOnceAndFlushedOnRequest) {
  const pid_t writer = ::fork();
  // The child neither closes nor flushes, so its change has to be visible without either.
  if (writer == 0) {
    HKEY h = 0;
    const bool ok = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Lazy", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                    nullptr) == ERROR_SUCCESS &&
                    set_string(h, "Last", "from the child") == ERROR_SUCCESS;
    ::_exit(ok ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Key k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lazy", 0, KEY_ALL_ACCESS, &k.h), ERROR_SUCCESS);
  // This process did not make the change, so it must notice what the child wrote. The length is 14
  // characters and the NUL.
  EXPECT_EQ(get_string(k.h, "Last"), std::string("from the child", 15));
  ASSERT_EQ(set_string(k.h, "Last", "from the parent"), ERROR_SUCCESS);
  // Now the other direction: the parent's change, not yet flushed, must reach a new process.
  const pid_t reader = ::fork();
  if (reader == 0) {
    HKEY h = 0;
    const bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lazy", 0, KEY_READ, &h) == ERROR_SUCCESS &&
                    get_string(h, "Last") == std::string("from the parent", 16);
    ::_exit(ok ? 0 : 1);
  }
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw the change";
  EXPECT_EQ(RegFlushKey(k.h), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "a root this process did not change";
  HKEY gone = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lazy", 0, KEY_READ, &gone), ERROR_SUCCESS);
  RegCloseKey(gone);
  EXPECT_EQ(RegFlushKey(gone), ERROR_INVALID_HANDLE);
}

// A system that goes down before a file is written back leaves it empty or
// zero-filled: the root reads as it was last flushed, and goes on from there.
TEST(Registry, AFileTheSystemLostReadsAsLastFlushed) {
  const std::string file = ztest::native("C:\\WINDOWS\\SYSTEM32\\CONFIG\\HKEY_CURRENT_USER.reg");
  // Both rounds use the same key and file, so the second also shows that a root recovered once can
  // be flushed and recovered again.
  for (const bool zeros : {false, true}) {
    SCOPED_TRACE(zeros ? "zeros" : "empty");
    Key k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(set_string(k.h, "Flushed", "yes"), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(k.h), ERROR_SUCCESS);
    // Set after the flush, so it is in the current file but not in the state to fall back to.
    ASSERT_EQ(set_string(k.h, "Later", "lost"), ERROR_SUCCESS);
    // The zero-filled case keeps the file's real length, so size alone does not reveal the loss.
    const size_t size = ztest::read_file(file).size();
    ztest::write_file(file, zeros ? std::string(size, '\0') : std::string());
    LONG status = 0;
    // Read through the handle opened before the file was damaged, which has to stay usable.
    EXPECT_EQ(get_string(k.h, "Flushed", &status), std::string("yes", 4));
    EXPECT_EQ(get_string(k.h, "Later", &status), "");
    // The status tells a value that is absent from a root that could not be read.
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(set_dword(k.h, "Next", 5), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(k.h, "Next"), 5u);
    EXPECT_EQ(get_string(k.h, "Flushed"), std::string("yes", 4)) << "the change went on from the flushed root";
    // Leaves the next round without this value whatever happened here; it is normally gone
    // already, so the result is not checked.
    RegDeleteValueA(k.h, "Later");
  }
}

// The hive folder is made once a process; one removed after that is made
// again by the next change, and reads without it find nothing.
TEST(Registry, AHiveFolderRemovedIsMadeAgainByTheNextChange) {
  const std::string folder = ztest::native("C:\\WINDOWS\\SYSTEM32\\CONFIG");
  // The second round is the real case: by then this process has already made the folder once and
  // must make it again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Key k;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Again", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h,
                              &disposition),
              ERROR_SUCCESS);
    // New in both rounds, because removing the folder took the key with it.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(set_dword(k.h, "Round", static_cast<DWORD>(round)), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(k.h, "Round"), static_cast<DWORD>(round));
    std::filesystem::remove_all(folder);
    Key gone;
    // A missing folder counts as an empty store, not as a read error.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Again", 0, KEY_READ, &gone.h), ERROR_FILE_NOT_FOUND);
  }
}

// A root whose file is no file the registry can read (a folder, a FIFO, a
// device, a file past the bound) is neither read beyond the bound nor
// taken as empty: reads say it cannot be read, changes that it cannot be
// written, and the file stays as it was.
TEST(Registry, ARootFileThatCannotBeReadFailsEveryCall) {
  // Opened while the file is still good, so that the loop can also try a write through an existing
  // handle.
  Key made;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Before", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made.h,
                            nullptr),
            ERROR_SUCCESS);
  const std::string file = ztest::native("C:\\WINDOWS\\SYSTEM32\\CONFIG\\HKEY_LOCAL_MACHINE.reg");
  const std::string kept = ztest::read_file(file);
  const auto make_huge = [&] {
    ztest::write_file(file, kept);
    // Extends the valid content to 64 MiB, so only the size is wrong. An ASSERT inside these
    // lambdas leaves the lambda, not the test.
    ASSERT_EQ(::truncate(file.c_str(), 64LL << 20), 0);
  };
  const auto make_folder = [&] { std::filesystem::create_directories(file); };
  // With no writer on the other end, a plain blocking open for reading would hang here.
  const auto make_fifo = [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); };
  // Reading this device never reaches an end, so a reader without a bound would not finish.
  const auto make_device = [&] { std::filesystem::create_symlink("/dev/zero", file); };
  const std::function<void()> makers[] = {make_huge, make_folder, make_fifo, make_device};
  for (const auto& make : makers) {
    std::filesystem::remove_all(file);
    make();
    // Looks at the link itself and not its target, so in the device case the check below notices
    // if the link was replaced by a regular file.
    const auto before = std::filesystem::symlink_status(file).type();
    Key k;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Before", 0, KEY_READ, &k.h), ERROR_CANTREAD);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\After", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h,
                              nullptr),
              ERROR_CANTREAD);
    // The same unreadable root is reported as a write error here, while opening and creating
    // report a read error.
    EXPECT_EQ(set_dword(made.h, "Value", 1), ERROR_CANTWRITE);
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
  }
  std::filesystem::remove_all(file);
  // With the old bytes back the key opens again, so the earlier failures must not stick in this
  // process.
  ztest::write_file(file, kept);
  Key back;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Before", 0, KEY_READ, &back.h), ERROR_SUCCESS);
}

TEST(Registry, DamagedFileIsReadWithoutHarm) {
  Key k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Good", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k.h);
  // Without this the holder would close the handle again at the end.
  k.h = 0;
  const std::string file = ztest::native("C:\\WINDOWS\\SYSTEM32\\CONFIG\\HKEY_CLASSES_ROOT.reg");
  {
    // Appended, so the valid lines for "Good" stay in front and must survive what follows.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    // Mixes broken lines with good ones: bad paths and escapes, a type that is no number, data
    // with an odd count of hex digits, and a last line cut off without a newline. The good "K
    // Good\\Sub" line stands in the middle, so reading must go on after a bad line.
    out << "K \\\\bad\nV x 4 0\nK %\nV %zz 1 00\nK Good\\Sub\nV name notanumber 00\nV name 4 01000000\nV odd 3 ABC\n"
        << "garbage line\nK Tail%";
  }
  Key sub;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Good\\Sub", 0, KEY_READ, &sub.h), ERROR_SUCCESS);
  // The bytes 01 00 00 00 are least significant first, giving 1. The broken line for the same name
  // just before must not hide this one.
  EXPECT_EQ(get_dword(sub.h, "name"), 1u);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(sub.h, "odd", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  Key root_view;
  // A null path opens the root itself.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root_view.h), ERROR_SUCCESS);
  // Neither the bad paths nor the cut-off "Tail%" may appear as keys.
  EXPECT_EQ(subkeys(root_view.h), (std::vector<std::string>{"Good"}));
}

}  // namespace
