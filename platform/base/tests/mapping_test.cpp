/*
 * Checks file mappings against the Win32 rules: which arguments are refused and with what error,
 * how views share memory, how names and sizes behave, and how long an object lives. Most tests
 * create a mapping, map views of it, compare bytes through them, then unmap and close. Some use
 * memory backed by the page file and others a real file in a temporary place. The process tests
 * start a peer program that opens or makes a mapping by name, and they compare its exit code,
 * printed text and output file with what this process sees.
 */
#include <dirent.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "processes.h"
#include "test_files.h"
#include "win/error.h"
#include "win/file.h"
#include "win/mapping.h"
#include "win/mapping_size.h"

namespace {

// INVALID_HANDLE_VALUE in place of a file asks for memory backed by the page file. The high half
// of the size is fixed at 0, so bytes is the whole size.
HANDLE page_file_mapping(DWORD bytes, const char* name = nullptr, DWORD protect = PAGE_READWRITE) {
  return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protect, 0, bytes, name);
}

// The result serves both CreateFileA and std::filesystem, so a test can check through one what it
// did through the other.
std::string temp_path(const std::string& leaf) { return ztest::native("C:\\WINDOWS\\" + leaf); }

TEST(MappingCreate, RefusedArguments) {
  struct Case {
    const char* what;
    HANDLE file;
    DWORD protect;
    DWORD bytes;
    DWORD error;
  } cases[] = {
      {"page file of 0 bytes", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
      {"no protection", INVALID_HANDLE_VALUE, 0, 16, ERROR_INVALID_PARAMETER},
      {"no access", INVALID_HANDLE_VALUE, PAGE_NOACCESS, 16, ERROR_INVALID_PARAMETER},
      {"made-up file handle", 0x00123456u, PAGE_READONLY, 16, ERROR_INVALID_HANDLE},
      {"null file handle", 0, PAGE_READONLY, 16, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the last error keeps a code left by the previous case from passing for this one's.
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.bytes, nullptr), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(MappingViews, ViewsOfOneMappingShareTheirBytes) {
  // Three units of 64 KB leave room for a view that starts at 65536, since view offsets must be
  // multiples of that size.
  HANDLE mapping = page_file_mapping(3 * 65536);
  ASSERT_NE(mapping, 0u);
  auto* whole = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  // This view begins one unit in, so second[5] and whole[65541] are the same byte.
  auto* second = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 100));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(whole[0], 0) << "new memory starts zeroed";
  whole[65536 + 5] = 0x5A;
  EXPECT_EQ(second[5], 0x5A);

  // A private copy sees the bytes but keeps its own writes.
  auto* copy = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[65536 + 5], 0x5A);
  copy[0] = 7;
  // The write of 7 went to the copy's own page, so the shared byte is still 0.
  EXPECT_EQ(whole[0], 0);

  EXPECT_TRUE(UnmapViewOfFile(copy));
  EXPECT_TRUE(UnmapViewOfFile(second));
  EXPECT_TRUE(UnmapViewOfFile(whole));
  EXPECT_TRUE(CloseHandle(mapping));
}

TEST(MappingViews, RefusedViews) {
  // The mapping is 131072 bytes long, so a view of 131073 bytes from offset 0 is the smallest that
  // runs over.
  HANDLE mapping = page_file_mapping(2 * 65536);
  HANDLE read_only = page_file_mapping(4096, nullptr, PAGE_READONLY);
  ASSERT_NE(mapping, 0u);
  ASSERT_NE(read_only, 0u);
  struct Case {
    const char* what;
    HANDLE handle;
    DWORD access;
    DWORD offset;
    SIZE_T bytes;
    DWORD error;
  } cases[] = {
      {"one byte beyond the end", mapping, FILE_MAP_READ, 0, 2 * 65536 + 1, ERROR_ACCESS_DENIED},
      {"offset at the end", mapping, FILE_MAP_READ, 2 * 65536, 0, ERROR_ACCESS_DENIED},
      {"offset beyond the end", mapping, FILE_MAP_READ, 4 * 65536, 16, ERROR_ACCESS_DENIED},
      {"offset not aligned", mapping, FILE_MAP_READ, 4096, 16, ERROR_MAPPED_ALIGNMENT},
      {"no access asked", mapping, 0, 0, 16, ERROR_ACCESS_DENIED},
      {"write to read-only", read_only, FILE_MAP_WRITE, 0, 16, ERROR_ACCESS_DENIED},
      {"not a mapping", 0x00654321u, FILE_MAP_READ, 0, 16, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(c.handle, c.access, 0, c.offset, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The same handle that refused a write view grants a read view, so the refusal came from the
  // access asked for and not from the handle.
  void* ok = MapViewOfFile(read_only, FILE_MAP_READ, 0, 0, 0);
  EXPECT_NE(ok, nullptr);
  EXPECT_TRUE(UnmapViewOfFile(ok));

  // The address of a stack variable was never returned by MapViewOfFile, so there is no view to
  // end.
  int local = 0;
  SetLastError(0);
  EXPECT_FALSE(UnmapViewOfFile(&local));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_FALSE(UnmapViewOfFile(ok)) << "a view ends once";
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(read_only));
  // The handle was closed two lines up, and closing it again must fail.
  EXPECT_FALSE(CloseHandle(mapping));
}

TEST(MappingNames, CreateOfAnExistingNameOpensIt) {
  // A nonzero value is planted first to show that a fresh creation resets the last error to 0.
  // Both outcomes return a valid handle, so the last error is how a caller tells a new object from
  // an existing one.
  SetLastError(1234);
  HANDLE first = page_file_mapping(100, "ZIVRAXXX");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(GetLastError(), 0u);
  auto* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(a, nullptr);
  std::strcpy(a, "first");

  // Asking for 5000 bytes neither fails nor enlarges the object: the call returns a second handle
  // to the 100-byte mapping.
  HANDLE second = page_file_mapping(5000, "ZIVRAXXX");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(second, first);
  // The limit holds to the byte and is not rounded up to a page: 101 is refused and 100 is granted
  // below.
  EXPECT_EQ(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 101), nullptr) << "the first size stands";
  auto* b = static_cast<char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 100));
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b, "first");

  HANDLE local = page_file_mapping(100, "Local\\ZIVRAXXX");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "Local\\ names the same object";
  // A different case makes a separate object, so this creation reports 0 where the one before
  // reported ERROR_ALREADY_EXISTS.
  HANDLE other_case = page_file_mapping(100, "zivraxxx");
  EXPECT_EQ(GetLastError(), 0u) << "names compare with regard to case";

  for (void* view : {static_cast<void*>(a), static_cast<void*>(b)}) EXPECT_TRUE(UnmapViewOfFile(view));
  // Each handle counts as its own reference, even those that name the same object, so each needs
  // its own CloseHandle.
  for (HANDLE h : {first, second, local, other_case}) EXPECT_TRUE(CloseHandle(h));
}

// The size a whole view holds: as the mapping was made, whoever asks.
TEST(MappingNames, SizeIsTheMakersSize) {
  HANDLE made = page_file_mapping(5000, "ZIVRASIZE");
  ASSERT_NE(made, 0u);
  // This asks for 100 bytes but joins the existing object, so it must report 5000 like the other
  // two handles.
  HANDLE again = page_file_mapping(100, "ZIVRASIZE");
  HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZIVRASIZE");
  for (HANDLE h : {made, again, opened}) {
    ULONGLONG bytes = 0;
    EXPECT_TRUE(zwin_mapping_size(h, &bytes));
    EXPECT_EQ(bytes, 5000u);
  }

  // For a mapping of a file the size comes from the file: "twelve bytes" is 12 characters, written
  // without a terminator.
  const std::string path = temp_path("sized.bin");
  ztest::write_file(path, "twelve bytes");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  HANDLE of_file = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ULONGLONG bytes = 0;
  EXPECT_TRUE(zwin_mapping_size(of_file, &bytes));
  EXPECT_EQ(bytes, 12u) << "size 0 maps the whole file";

  // The file handle is open and valid but of another kind, so the query must check the kind and
  // not just that the handle exists.
  SetLastError(0);
  EXPECT_FALSE(zwin_mapping_size(file, &bytes)) << "a file is no mapping";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(zwin_mapping_size(0, &bytes));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(zwin_mapping_size(made, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  for (HANDLE h : {made, again, opened, of_file, file}) EXPECT_TRUE(CloseHandle(h));
}

TEST(MappingNames, OpenRefusals) {
  // The name must exist for the last case of the table, so that the refusal there is about access
  // and not about a missing name.
  HANDLE read_only = page_file_mapping(64, "ReadOnlyMap", PAGE_READONLY);
  ASSERT_NE(read_only, 0u);
  struct Case {
    const char* what;
    DWORD access;
    const char* name;
    DWORD error;
  } cases[] = {
      {"no such name", FILE_MAP_READ, "NoSuchMapping", ERROR_FILE_NOT_FOUND},
      {"empty name", FILE_MAP_READ, "", ERROR_FILE_NOT_FOUND},
      {"null name", FILE_MAP_READ, nullptr, ERROR_INVALID_PARAMETER},
      {"write to read-only", FILE_MAP_WRITE, "ReadOnlyMap", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(OpenFileMappingA(c.access, FALSE, c.name), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Reading is allowed by the mapping's protection, so this open succeeds where the one for
  // writing failed.
  HANDLE reader = OpenFileMappingA(FILE_MAP_READ, FALSE, "ReadOnlyMap");
  ASSERT_NE(reader, 0u);
  EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr) << "a handle opened for reading cannot write";
  EXPECT_TRUE(CloseHandle(reader));
  EXPECT_TRUE(CloseHandle(read_only));
}

// Takes the references away one at a time. First a view alone holds the object, then a handle
// alone, and once both are gone the name is free and a new object starts from zeroes.
TEST(MappingLifetime, ObjectLivesWhileAHandleOrViewIsOpen) {
  HANDLE mapping = page_file_mapping(64, "Lifetime");
  ASSERT_NE(mapping, 0u);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "kept");
  EXPECT_TRUE(CloseHandle(mapping));

  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, "Lifetime");
  ASSERT_NE(again, 0u) << "the view keeps the object and its name";
  // From here only the handle opened by name holds the object. The text must still be there when a
  // new view is mapped.
  EXPECT_TRUE(UnmapViewOfFile(view));
  auto* seen = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(seen, nullptr);
  EXPECT_STREQ(seen, "kept");
  EXPECT_TRUE(UnmapViewOfFile(seen));
  EXPECT_TRUE(CloseHandle(again));

  SetLastError(0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Lifetime"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // An error of 0 shows a new object was made, and the zero byte read below shows that it did not
  // inherit "kept".
  HANDLE fresh = page_file_mapping(64, "Lifetime");
  EXPECT_EQ(GetLastError(), 0u) << "the name went with the object";
  auto* zero = static_cast<char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero[0], 0);
  EXPECT_TRUE(UnmapViewOfFile(zero));
  EXPECT_TRUE(CloseHandle(fresh));
}

// The mapping is made as "Global\\Shared" and the peer asks for "Shared", so the test also shows
// that the prefix is not part of the name that is looked up.
TEST(MappingProcesses, AnotherProcessReadsAndWritesByName) {
  HANDLE mapping = page_file_mapping(32, "Global\\Shared");
  ASSERT_NE(mapping, 0u);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "from the parent");

  const std::string out = temp_path("peer.bin");
  std::string printed;
  ASSERT_EQ(ztest::run_program({ztest::mapping_peer(), "read", "Shared", "16", out}, &printed), 0) << printed;
  // The text has 15 characters, so 16 bytes include the terminator. The explicit length keeps that
  // last zero in the expected string.
  EXPECT_EQ(ztest::read_file(out), std::string("from the parent\0", 16));

  ASSERT_EQ(ztest::run_program({ztest::mapping_peer(), "write", "Shared", "CHILD"}, &printed), 0) << printed;
  // The five letters of CHILD replace "from " and no terminator follows them, so the rest of the
  // old text remains. The parent sees this through the view it already had.
  EXPECT_STREQ(view, "CHILDthe parent");

  // The mapping holds 32 bytes, so 33 is one too many. Error 5 is ERROR_ACCESS_DENIED.
  ASSERT_EQ(ztest::run_program({ztest::mapping_peer(), "read", "Shared", "33", out}, &printed), 1);
  EXPECT_EQ(printed, "error 5\n") << "a view beyond the mapping is refused in the other process too";

  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  // The same request for 16 bytes worked earlier, so error 2, ERROR_FILE_NOT_FOUND, comes from the
  // closed object alone.
  ASSERT_EQ(ztest::run_program({ztest::mapping_peer(), "read", "Shared", "16", out}, &printed), 1);
  EXPECT_EQ(printed, "error 2\n") << "the last handle took the name with it";
}

// The two processes take turns: the peer makes the mapping and reports "ready", this process opens
// it, and only then does the go file let the peer end.
TEST(MappingProcesses, ObjectOfAnotherProcessOutlivesItWhileHeldHere) {
  const std::string ready = temp_path("ready"), go = temp_path("go");
  ztest::Process holder({ztest::mapping_peer(), "hold", "Held", "made by the peer", ready, go});
  std::string line;
  ASSERT_TRUE(holder.read_line(&line)) << "the holder ended before it made the mapping";
  ASSERT_EQ(line, "ready");
  ASSERT_TRUE(std::filesystem::exists(ready));

  // This must come before the go file is written. Otherwise the peer could end first and take the
  // only reference with it.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "Held");
  ASSERT_NE(mapping, 0u);
  ULONGLONG bytes = 0;
  EXPECT_TRUE(zwin_mapping_size(mapping, &bytes));
  // sizeof counts the terminator, so 16 characters give 17 bytes.
  EXPECT_EQ(bytes, sizeof "made by the peer") << "the size its maker gave";
  ztest::write_file(go, "1");
  EXPECT_EQ(holder.wait(), 0) << holder.output();

  // The view is mapped only after the peer has ended, so the bytes were kept by the handle in this
  // process.
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view, "made by the peer");
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Held"), 0u);
}

// Finds the named memory as a file in /dev/shm and checks that its mode gives access to the owner
// only. The entry is recognised by its ending and by the user's id somewhere in its name.
TEST(MappingProcesses, NamedMemoryIsTheOwnersAlone) {
  HANDLE mapping = page_file_mapping(16, "OwnerOnly");
  ASSERT_NE(mapping, 0u);
  int found = 0;
  if (DIR* dir = opendir("/dev/shm")) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // The ending is 10 characters long. Asking for more than 10 keeps size() - 10 from wrapping
      // below zero and demands something in front of it.
      if (name.size() > 10 && name.compare(name.size() - 10, 10, "-OwnerOnly") == 0 &&
          name.find(std::to_string(getuid())) != std::string::npos) {
        struct stat st;
        ASSERT_EQ(stat(("/dev/shm/" + name).c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions, where 0600 means read and
        // write for the owner and nothing for the rest.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        ++found;
      }
    }
    closedir(dir);
  }
  // Without this the test would pass with nothing checked if the directory or the entry were not
  // there.
  EXPECT_GE(found, 1);
  EXPECT_TRUE(CloseHandle(mapping));
}

TEST(MappingFiles, ViewsReadAndWriteTheFile) {
  const std::string path = temp_path("mapped.bin");
  ztest::write_file(path, "0123456789");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, 0u);
  EXPECT_TRUE(CloseHandle(file)) << "the mapping keeps the file";
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 10), "0123456789");
  // The file has 10 bytes, so a view of 11 must be refused.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 11), nullptr) << "size 0 means the file's size";
  view[0] = 'X';
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  // The file is read back after the view and the mapping are gone, so the changed first byte must
  // have reached the file itself.
  EXPECT_EQ(ztest::read_file(path), "X123456789");
}

TEST(MappingFiles, SizesAndAccess) {
  const std::string path = temp_path("grow.bin"), empty = temp_path("empty.bin");
  ztest::write_file(path, "abc");
  ztest::write_file(empty, "");

  HANDLE writer = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  // The file holds 3 bytes and the mapping asks for 100, which a writable mapping meets by
  // extending the file.
  HANDLE mapping = CreateFileMappingA(writer, nullptr, PAGE_READWRITE, 0, 100, nullptr);
  ASSERT_NE(mapping, 0u);
  EXPECT_EQ(std::filesystem::file_size(path), 100u) << "a bigger mapping makes the file longer";
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(writer));

  // The file is now 100 bytes long, which is why the table below uses 200 as the size beyond it.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  HANDLE nothing = CreateFileA(empty.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  struct Case {
    const char* what;
    HANDLE file;
    DWORD protect;
    DWORD bytes;
    DWORD error;
  } cases[] = {
      {"read-write of a file opened to read", reader, PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},
      {"read-only beyond the file", reader, PAGE_READONLY, 200, ERROR_ACCESS_DENIED},
      {"empty file with size 0", nothing, PAGE_READONLY, 0, ERROR_FILE_INVALID},
  };
  // A read-only mapping cannot extend its file, and size 0 on an empty file would make a mapping
  // of no bytes, so both are refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.bytes, nullptr), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
  HANDLE read_only = CreateFileMappingA(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(read_only, 0u);
  EXPECT_EQ(MapViewOfFile(read_only, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  auto* view = static_cast<const char*>(MapViewOfFile(read_only, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // Growing the file to 100 bytes must leave its first three bytes as they were.
  EXPECT_EQ(std::string(view, 3), "abc");
  EXPECT_TRUE(UnmapViewOfFile(view));
  for (HANDLE h : {read_only, reader, nothing}) EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
