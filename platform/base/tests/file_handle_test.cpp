/*
 * Checks the Win32 file calls and the kernel handles beneath them on a C: drive kept below the
 * folder that ZIVRA_ROOT names. Tests set files up, make the calls, and compare results, last
 * errors and the bytes left behind. One table of share modes is run twice: between two handles of
 * this process, then against a forked process that holds its handle until a byte on a pipe
 * releases it. Other tests register small kernel objects of their own to check how often they are
 * closed, how long they live, and what threads racing with a close may see.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "win/error.h"
#include "win/file.h"
#include "win/kernel_object.h"
#include "win/memory.h"

namespace {

// ZIVRA_ROOT must be set before the tests run, because a string cannot be built from the null that
// getenv gives otherwise.
std::string root() { return std::getenv("ZIVRA_ROOT"); }

// Inside this namespace the name hides the POSIX call, which is therefore written ::open. The
// default share mode lets others read and write, so tests about conflicts pass their own.
HANDLE open(const char* name, DWORD access, DWORD disposition, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) {
  return CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, 0);
}

std::string read_all(HANDLE h) {
  std::string text;
  // "hello, world" arrives as 7 bytes, then 5, then 0, which ends the loop. A failed read ends it
  // too, so the text may then be partial.
  char buffer[7];  // small, so reads loop
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

TEST(FileCreate, Dispositions) {
  struct Case {
    const char* name;
    DWORD disposition;
    bool exists;
    bool opens;
    // Success can carry an error as well: the two "always" dispositions open an existing file and
    // report ERROR_ALREADY_EXISTS.
    DWORD error;
    // Null means that no file may exist afterwards, which is not the same as an empty one.
    const char* content_after;
  } cases[] = {
      {"create new, missing", CREATE_NEW, false, true, NO_ERROR, ""},
      {"create new, exists", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"create always, missing", CREATE_ALWAYS, false, true, NO_ERROR, ""},
      {"create always, exists", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"open existing, exists", OPEN_EXISTING, true, true, NO_ERROR, "old"},
      {"open always, missing", OPEN_ALWAYS, false, true, NO_ERROR, ""},
      {"open always, exists", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"truncate existing, exists", TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
      {"disposition 0", 0, true, false, ERROR_INVALID_PARAMETER, "old"},
      {"disposition 6", 6, true, false, ERROR_INVALID_PARAMETER, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* name = "C:\\DATA\\FILE.DAT";
    ::unlink(ztest::native(name).c_str());
    // The file of the case before is gone by now, so each case starts with exactly the state it
    // names. The folder is made in either case, since a missing folder would give a path error
    // where a file error is expected.
    if (c.exists) ztest::write_file(name, "old");
    ::mkdir((root() + "/c/DATA").c_str(), 0755);
    // A value no case expects shows that a successful open sets NO_ERROR and does not merely leave
    // the old error standing.
    SetLastError(12345);
    HANDLE h = open(name, GENERIC_READ | GENERIC_WRITE, c.disposition);
    // Read before any other call has a chance to change it.
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    if (c.content_after != nullptr) {
      EXPECT_EQ(ztest::read_file(name), c.content_after);
    } else {
      EXPECT_FALSE(ztest::file_exists(name));
    }
  }
}

TEST(FileCreate, FailuresByPath) {
  ztest::write_file("C:\\DATA\\x.txt", "x");
  // A plain POSIX open of a FIFO can block until the other end is opened, so a refusal has to come
  // without such a wait. The table asks for it in capitals, which also goes through the case-blind
  // lookup.
  ASSERT_EQ(::mkfifo((root() + "/c/DATA/pipe").c_str(), 0644), 0);
  struct Case {
    const char* name;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"C:\\NOWHERE\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"C:\\NOWHERE\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\DATA", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\DATA", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\DATA\\x.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {"C:\\DATA\\PIPE", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // never waits for a writer
      {"C:\\DATA\\PIPE", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\DATA\\PIPE", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"\\\\.\\acb0", GENERIC_WRITE, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(open(nullptr, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // The table tried to truncate this file with read access only; the refusal must have left its
  // byte in place.
  EXPECT_EQ(ztest::read_file("C:\\DATA\\x.txt"), "x");
  // The older open call and the copy must refuse the FIFO as well, as either would otherwise hang
  // the test.
  EXPECT_EQ(_lopen("C:\\DATA\\pipe", OF_READ), HFILE_ERROR);
  EXPECT_FALSE(CopyFileA("C:\\DATA\\pipe", "C:\\DATA\\copy", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FileCreate, ReadOnlyAttributeMakesAReadOnlyFile) {
  // The attribute applies to later opens: this handle was granted write access when it created the
  // file.
  HANDLE h = CreateFileA("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr)) << "the handle that made it may still write";
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), FILE_ATTRIBUTE_READONLY);
  // The superuser passes over permission bits, so the refusal can be seen only under another user.
  if (::geteuid() != 0) {
    EXPECT_EQ(open("C:\\ro.txt", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
}

TEST(FileReadWrite, RoundTripAndAccessRights) {
  HANDLE w = open("C:\\rw.bin", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  // A count no call here would give shows whether WriteFile really stores one.
  DWORD done = 99;
  ASSERT_TRUE(WriteFile(w, "hello, world", 12, &done, nullptr));
  EXPECT_EQ(done, 12u);
  char byte;
  EXPECT_FALSE(ReadFile(w, &byte, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The count was 12 from the write, so a refused read must reset it and not leave the old number.
  EXPECT_EQ(done, 0u);
  OVERLAPPED overlapped{};
  EXPECT_FALSE(WriteFile(w, "x", 1, &done, &overlapped));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null buffer is an error only when there are bytes to take from it; the write of 0 bytes
  // below succeeds.
  EXPECT_FALSE(WriteFile(w, nullptr, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  EXPECT_TRUE(WriteFile(w, nullptr, 0, &done, nullptr));
  CloseHandle(w);

  // Another spelling of the name must find the same file.
  HANDLE r = open("c:\\RW.BIN", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(r, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(read_all(r), "hello, world");
  EXPECT_TRUE(ReadFile(r, &byte, 1, &done, nullptr)) << "end of file is no error";
  EXPECT_EQ(done, 0u);
  // At the end of the file a read returns 0 bytes without touching the buffer, so the pointer goes
  // back to the start for the bad address to matter.
  SetFilePointer(r, 0, nullptr, FILE_BEGIN);
  EXPECT_FALSE(ReadFile(r, reinterpret_cast<void*>(16), 1, &done, nullptr)) << "a bad buffer fails, never faults";
  CloseHandle(r);
}

TEST(FileReadWrite, FilePointerMoves) {
  HANDLE h = open("C:\\seek.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  DWORD done;
  WriteFile(h, "0123456789", 10, &done, nullptr);
  struct Case {
    LONG distance;
    DWORD method;
    DWORD expected;  // INVALID_SET_FILE_POINTER: fails and the pointer stays
    DWORD error;
  } cases[] = {
      {3, FILE_BEGIN, 3, NO_ERROR},         {2, FILE_CURRENT, 5, NO_ERROR},
      {-1, FILE_END, 9, NO_ERROR},          {-10, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {20, FILE_END, 30, NO_ERROR},         {0, 3, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
      {4, FILE_BEGIN, 4, NO_ERROR},
  };
  // Follows where the pointer should be. It starts at 10, behind the bytes just written, and only
  // a successful move changes it.
  DWORD position = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " from " << c.method);
    EXPECT_EQ(SetFilePointer(h, c.distance, nullptr, c.method), c.expected);
    // Success must clear the error, because 0xFFFFFFFF can also be the low half of a real position
    // and only the last error tells the two apart.
    EXPECT_EQ(GetLastError(), c.error);
    if (c.expected != INVALID_SET_FILE_POINTER) position = c.expected;
    // A move by 0 from the current place just reports the pointer. After -10 from 9 is refused,
    // for example, it must still be 9.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), position);
  }
  char text[3] = {};
  // The last case left the pointer at 4, so two bytes give "45"; the third byte of text stays zero
  // and ends the string.
  ReadFile(h, text, 2, &done, nullptr);
  EXPECT_STREQ(text, "45");
  CloseHandle(h);
}

TEST(FileReadWrite, PositionsAndSizesBeyond32Bits) {
  HANDLE h = open("C:\\big.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  // The high half counts units of 4 GiB, and the call writes the new position's high half back
  // into it.
  LONG high = 1;  // 4 GiB + 16
  ASSERT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  DWORD done;
  ASSERT_TRUE(WriteFile(h, "z", 1, &done, nullptr));  // a sparse file of 4 GiB + 17
  DWORD size_high = 0;
  // The single byte at 4 GiB + 16 makes the size 4 GiB + 17, which splits into 17 low and 1 high.
  EXPECT_EQ(GetFileSize(h, &size_high), 17u);
  EXPECT_EQ(size_high, 1u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "cannot be told without the high half";
  // High -1 with low 0 is -2^32 as one 64-bit number. The refused seek left the pointer at 4 GiB +
  // 17, so the result is 17 with a high half of 0.
  LONG back_high = -1;  // back by 4 GiB
  EXPECT_EQ(SetFilePointer(h, 0, &back_high, FILE_CURRENT), 17u);
  EXPECT_EQ(back_high, 0);
  CloseHandle(h);
}

// Reads and writes at an offset leave the file pointer alone, read what
// there is at the end, extend the file past it, and keep the handle's rights.
TEST(FileReadWrite, AtAnOffsetThePointerStays) {
  HANDLE h = open("C:\\at.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &done, nullptr));
  // Neither the start nor the end, so a call that moved the pointer would show up in the checks
  // below.
  ASSERT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  struct Case {
    uint64_t offset;
    DWORD bytes;
    const char* expected;
  } reads[] = {{0, 4, "0123"}, {7, 3, "789"}, {8, 5, "89"}, {10, 4, ""}, {uint64_t{1} << 40, 4, ""}};
  for (const Case& c : reads) {
    SCOPED_TRACE(testing::Message() << c.bytes << " at " << c.offset);
    char text[8] = {};
    // Makes sure the length used below was stored by the call, even when it is 0.
    done = 99;
    EXPECT_TRUE(zwin::read_file_at(h, c.offset, text, c.bytes, &done));
    // A read that crosses the end is short, not failed: 5 bytes at offset 8 of 10 give "89". At or
    // beyond the end it succeeds with 0 bytes.
    EXPECT_EQ(std::string(text, done), c.expected);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 2u);
  }
  // Starts two bytes past the end of 10, so the file becomes 12 + 2 = 14 bytes long.
  ASSERT_TRUE(zwin::write_file_at(h, 12, "ab", 2, &done));
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(GetFileSize(h, nullptr), 14u) << "a write past the end extends the file";
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 2u);
  char text[3] = {};
  ReadFile(h, text, 2, &done, nullptr);
  EXPECT_STREQ(text, "23") << "the pointer reads on where it stood";
  // No signed 64-bit file position can hold this offset, so it is refused as a parameter and not
  // taken for a read past the end.
  EXPECT_FALSE(zwin::read_file_at(h, UINT64_MAX - 1, text, 2, &done));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(h);

  HANDLE r = open("C:\\at.bin", GENERIC_READ, OPEN_EXISTING);
  EXPECT_FALSE(zwin::write_file_at(r, 0, "x", 1, &done));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(r);
  HANDLE w = open("C:\\at.bin", GENERIC_WRITE, OPEN_EXISTING);
  EXPECT_FALSE(zwin::read_file_at(w, 0, text, 1, &done));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(w);
  EXPECT_FALSE(zwin::read_file_at(static_cast<HANDLE>(0x7777), 0, text, 1, &done)) << "no file behind it";
}

TEST(FileHandles, DeadAndMadeUpHandlesFail) {
  HANDLE h = open("C:\\h.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_TRUE(CloseHandle(h));
  // A live handle, but to memory and not to a file, so a check for mere existence would not be
  // enough to refuse it.
  HGLOBAL memory = GlobalAlloc(GHND, 8);
  DWORD done = 0;
  char byte = 0;
  // Covers a closed handle, null, the invalid value, two made-up numbers and a handle of another
  // kind; the file calls must treat them alike.
  for (HANDLE bad : {h, HANDLE{0}, INVALID_HANDLE_VALUE, HANDLE{3}, HANDLE{0x00500001}, memory}) {
    SCOPED_TRACE(bad);
    // Cleared each time, so the error checked below cannot be left over from the handle before.
    SetLastError(0);
    EXPECT_FALSE(ReadFile(bad, &byte, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(bad, "x", 1, &done, nullptr));
    EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_EQ(GlobalSize(memory), 8u) << "CloseHandle leaves global memory alone";
  GlobalFree(memory);
}

// A first open, a second one, and whether the second may open beside it.
struct ShareCase {
  DWORD access1, share1, access2, share2;
  bool second_opens;
};
constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
// Each open's access must be allowed by the other's share mode. R sharing SR, then W, is refused
// because the first does not share writing. R|W sharing both, then R sharing SR, is refused the
// other way round, as the second does not allow the writer already there. Access 0 neither reads
// nor writes, so it fits beside an open that shares nothing.
constexpr ShareCase kShareCases[] = {
    {R, SR, R, SR, true},           {R, SR, W, SR | SW, false},     {R | W, SR | SW, R, SR, false},
    {W, SR | SW, R, SR | SW, true}, {W, 0, R, SR | SW, false},      {R | W, 0, 0, 0, true},
    {0, 0, R | W, 0, true},         {R, SR | SW, R | W, SR | SW, true}, {R | W, SR, R | W, SR, false},
};

TEST(FileShare, ConflictsBetweenOpens) {
  ztest::write_file("C:\\shared.txt", "s");
  for (const ShareCase& c : kShareCases) {
    SCOPED_TRACE(testing::Message() << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
    HANDLE first = open("C:\\shared.txt", c.access1, OPEN_EXISTING, c.share1);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The other spelling shows that opens meet on the file and not on the text of the name.
    HANDLE second = open("C:\\SHARED.TXT", c.access2, OPEN_EXISTING, c.share2);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens);
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
    // Repeats the second open, which must succeed even where it was just refused: only the first
    // handle stood in its way.
    HANDLE after = open("C:\\shared.txt", c.access2, OPEN_EXISTING, c.share2);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "a closed open no longer holds the file";
    CloseHandle(after);
  }
}

TEST(FileShare, RefusedTruncationLeavesTheFile) {
  ztest::write_file("C:\\keep.txt", "precious");
  HANDLE reader = open("C:\\keep.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  // CREATE_ALWAYS empties an existing file, so the share check has to come before the truncation
  // or the bytes would be lost despite the refusal.
  EXPECT_EQ(open("C:\\keep.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ztest::read_file("C:\\keep.txt"), "precious");
  CloseHandle(reader);
}

TEST(FileShare, DeleteNeedsShareDelete) {
  ztest::write_file("C:\\del.txt", "d");
  HANDLE h = open("C:\\del.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  // The handle only reads, but without FILE_SHARE_DELETE it blocks both removing and renaming the
  // file.
  EXPECT_FALSE(DeleteFileA("C:\\del.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileA("C:\\del.txt", "C:\\moved.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  // Sharing deletion lets the name go while the handle is still open.
  h = open("C:\\del.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_DELETE);
  EXPECT_TRUE(DeleteFileA("C:\\del.txt"));
  CloseHandle(h);
}

// Another process that holds one open of a file until told to let go (or
// ends without closing it).
class OtherProcess {
 public:
  // Holds what `hold` takes in the other process (it answers how to let it
  // go, or nothing when it could not take it).
  explicit OtherProcess(const std::function<std::function<void()>()>& hold) {
    // The child answers through up and takes its order through down; each side closes the ends it
    // does not use.
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      // Run after the fork, so what it takes belongs to the child and is given back by the system
      // when the child ends.
      const std::function<void()> let_go = hold();
      const char opened = let_go ? 'y' : 'n';
      (void)!::write(up[1], &opened, 1);
      // The child stays here, holding the file, until the parent sends a byte or closes its end.
      char order = 0;
      (void)!::read(down[0], &order, 1);
      // Only 'c' closes properly; otherwise the child ends with the file still held. It leaves
      // through _exit, so it does not run the test program's own exit handlers.
      if (order == 'c' && let_go) let_go();
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    to_child_ = down[1];
    char opened = 0;
    // Waits for the child's answer, so the file is held by the time the constructor returns and
    // the caller can act on it at once. The parent has closed its own writing end, so a child that
    // dies early gives end of file and holds() is false, not an endless wait.
    holds_ = ::read(up[0], &opened, 1) == 1 && opened == 'y';
    ::close(up[0]);
  }
  // Holds one open of a file.
  OtherProcess(const char* name, DWORD access, DWORD share)
      : OtherProcess([=]() -> std::function<void()> {
          HANDLE h = CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, 0);
          // Becomes an empty function, which the child reports as 'n'.
          if (h == INVALID_HANDLE_VALUE) return nullptr;
          return [h] { CloseHandle(h); };
        }) {}
  ~OtherProcess() { end(true); }
  bool holds() const { return holds_; }
  // Lets go and ends, or just ends.
  void end(bool let_go_first) {
    // Makes a second call harmless, such as the destructor's after a test has ended the process
    // itself, and covers a fork that failed.
    if (pid_ <= 0) return;
    // After sending the order, end waits until the child is gone, so on return its opens no longer
    // count.
    const char order = let_go_first ? 'c' : 'x';
    (void)!::write(to_child_, &order, 1);
    ::close(to_child_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  // -1 until a fork succeeds, the child's id while it runs, and 0 once end has waited for it.
  pid_t pid_ = -1;
  int to_child_ = -1;
  bool holds_ = false;
};

// The share rules hold between processes as between the opens of one, and
// a process that ends gives its opens back.
TEST(FileShare, OpensOfAnotherProcessCount) {
  ztest::write_file("C:\\between.txt", "s");
  for (const ShareCase& c : kShareCases) {
    SCOPED_TRACE(testing::Message() << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
    OtherProcess other("C:\\between.txt", c.access1, c.share1);
    // Without this, a child that failed to open the file would make the permitted cases pass for
    // nothing.
    ASSERT_TRUE(other.holds());
    HANDLE second = open("C:\\BETWEEN.TXT", c.access2, OPEN_EXISTING, c.share2);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens);
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    // Ends the process without CloseHandle, so the open below succeeds only if the end of a
    // process gives its opens back.
    other.end(false);
    HANDLE after = open("C:\\between.txt", c.access2, OPEN_EXISTING, c.share2);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "an ended process no longer holds the file";
    CloseHandle(after);
  }
  // Deleting and renaming need every open of every process to share it.
  {
    // The inner scope matters: the destructor lets this open go before the next one, which shares
    // deletion, is made.
    OtherProcess other("C:\\between.txt", R, SR);
    EXPECT_FALSE(DeleteFileA("C:\\between.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileA("C:\\between.txt", "C:\\moved.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  OtherProcess sharing("C:\\between.txt", R, SR | FILE_SHARE_DELETE);
  EXPECT_TRUE(DeleteFileA("C:\\between.txt"));
}

// Another program's lock on a file (flock), held until the object goes.
std::function<std::function<void()>()> outside_lock(const std::string& native) {
  // The path is captured by value because the function runs later, when the argument may be gone.
  return [native]() -> std::function<void()> {
    const int fd = ::open(native.c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return nullptr;
    // flock belongs to the open file, so closing its only descriptor drops the lock.
    return [fd] { ::close(fd); };
  };
}

// A lock another program holds on a file for as long as it likes is met
// as a sharing violation, after a moment, and no open of another file
// waits with it meanwhile.
TEST(FileShare, AnOutsideLockIsASharingViolationNotAWait) {
  ztest::write_file("C:\\locked.txt", "l");
  ztest::write_file("C:\\free.txt", "f");
  OtherProcess lock(outside_lock(ztest::native("C:\\locked.txt")));
  ASSERT_TRUE(lock.holds());
  EXPECT_EQ(open("C:\\locked.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileA("C:\\locked.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // One thread waits for the locked file; the other file opens before
  // that wait ends.
  std::atomic<int> order{0};
  int locked_done = 0, free_done = 0;
  std::atomic<bool> started{false};
  std::thread waiter([&] {
    started = true;
    started.notify_one();
    HANDLE h = open("C:\\locked.txt", GENERIC_READ, OPEN_EXISTING);
    locked_done = ++order;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  });
  // Goes on only when the waiter is running and about to open the locked file, so the two opens
  // overlap.
  started.wait(false);
  HANDLE other = open("C:\\free.txt", GENERIC_READ, OPEN_EXISTING);
  free_done = ++order;
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
  // The join makes it sound to read locked_done below, a plain int written by the other thread.
  waiter.join();
  EXPECT_LT(free_done, locked_done) << "the open of another file waited for the locked one";
}

// The descriptors of the process open on a file.
int descriptors_of(const std::string& native) {
  namespace fs = std::filesystem;
  // The links in /proc/self/fd show resolved paths, so the name is resolved as well before
  // comparing.
  const fs::path file = fs::canonical(native);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code form does not throw if an entry cannot be read; the path is then empty and
    // does not match.
    if (fs::read_symlink(entry.path(), error) == file) ++count;
  }
  return count;
}

// A write-only open carries its share locks on its own descriptor, one a
// handle, whichever way it opens; it still refuses reads, and another
// process still meets its share mode.
TEST(FileShare, AWriteOnlyOpenHoldsOneDescriptor) {
  const std::string native = ztest::native("C:\\writeonly.txt");
  for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SCOPED_TRACE(disposition);
    // Written anew each time, since two of the dispositions empty the file.
    ztest::write_file("C:\\writeonly.txt", "old");
    HANDLE h = open("C:\\writeonly.txt", GENERIC_WRITE, disposition, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A second descriptor kept just for the locks would make this 2.
    EXPECT_EQ(descriptors_of(native), 1);
    char byte = 0;
    DWORD got = 0;
    EXPECT_FALSE(ReadFile(h, &byte, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    {
      OtherProcess writer("C:\\writeonly.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
      EXPECT_FALSE(writer.holds()) << "the open shares no writing";
      // This reader must itself share writing, because the handle held here writes; sharing only
      // reading, it would be refused.
      OtherProcess reader("C:\\writeonly.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
      EXPECT_TRUE(reader.holds());
    }
    CloseHandle(h);
    EXPECT_EQ(descriptors_of(native), 0);
  }
  // CREATE_NEW needs the file to be missing, so it is tested apart from the loop.
  std::filesystem::remove(native);
  HANDLE made = open("C:\\writeonly.txt", GENERIC_WRITE, CREATE_NEW, FILE_SHARE_READ);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  EXPECT_EQ(descriptors_of(native), 1);
  CloseHandle(made);
}

// A kernel object of another kind, as mappings and events will be.
class Probe final : public zwin::KernelObject {
 public:
  // The counters live outside the object, so they can still be read after it has been destroyed.
  Probe(std::atomic<int>* closes, std::atomic<int>* destroyed, BOOL result)
      : closes_(closes), destroyed_(destroyed), result_(result) {}
  ~Probe() override { ++*destroyed_; }
  BOOL close() override {
    // Closing and destroying are counted apart because a call in flight may keep a closed object
    // alive.
    ++*closes_;
    // Sets an error of its own, which CloseHandle must pass on together with the FALSE.
    if (!result_) SetLastError(ERROR_GEN_FAILURE);
    return result_;
  }

 private:
  std::atomic<int>* closes_;
  std::atomic<int>* destroyed_;
  BOOL result_;
};

TEST(FileHandles, CloseHandleClosesEveryKernelKind) {
  for (uint32_t kind : {ZWIN_KIND_MAPPING, ZWIN_KIND_EVENT, ZWIN_KIND_THREAD, ZWIN_KIND_MUTEX, ZWIN_KIND_PROCESS}) {
    SCOPED_TRACE(kind);
    std::atomic<int> closes{0}, destroyed{0};
    HANDLE h = zwin::open_kernel_handle(kind, std::make_shared<Probe>(&closes, &destroyed, TRUE));
    ASSERT_NE(h, 0u);
    // A second shared reference, like one taken by a call still running when the handle is closed.
    auto held = zwin::kernel_object(h, kind);  // a call in flight
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(destroyed, 0) << "kept alive while a call holds it";
    // Drops the last reference, and only now may the object be destroyed.
    held.reset();
    EXPECT_EQ(destroyed, 1);
    // The token died with the first close, so the second must fail without reaching close() again.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(closes, 1);
  }
  std::atomic<int> closes{0}, destroyed{0};
  HANDLE failing = zwin::open_kernel_handle(ZWIN_KIND_EVENT, std::make_shared<Probe>(&closes, &destroyed, FALSE));
  EXPECT_FALSE(CloseHandle(failing));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_EQ(zwin_handle_kind(failing), ZWIN_KIND_NONE) << "the handle is gone even when the close reports a failure";
}

TEST(FileHandles, CloseWhileAnotherThreadReads) {
  // 65,536 bytes in pieces of 512 make 128 reads, enough for the close to land among them in some
  // of the rounds.
  ztest::write_file("C:\\race.bin", std::string(1 << 16, 'r'));
  for (int round = 0; round < 50; ++round) {
    HANDLE h = open("C:\\race.bin", GENERIC_READ, OPEN_EXISTING);
    std::thread reader([h] {
      char buffer[512];
      DWORD got;
      // The loop ends at the end of the file or when the handle is closed under it. How far it
      // gets is left open; the test asks only that no round crashes or hangs.
      while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      }
    });
    CloseHandle(h);
    reader.join();
  }
}

// A thread resolving a token that another thread ends, while new handles
// reuse what the ended one held, gets that token's own object or nothing.
TEST(FileHandles, ResolvesRaceWithClosesSafely) {
  struct Tagged final : zwin::KernelObject {
    explicit Tagged(uint64_t tag) : tag(tag) {}
    // Holds the round that made the object, so a resolver can tell whose object it was given.
    uint64_t tag;
  };
  constexpr int kRounds = 20000;
  std::atomic<uint64_t> current{0};  // token << 32 | round
  std::atomic<bool> done{false};
  std::thread opener([&] {
    for (uint64_t round = 1; round <= kRounds; ++round) {
      HANDLE h = zwin::open_kernel_handle(ZWIN_KIND_EVENT, std::make_shared<Tagged>(round));
      // Stored before the close, so the other thread may find the token alive, just closed, or its
      // place already reused. Token and round share one atomic value, so they are read as a
      // matching pair.
      current.store(uint64_t{h} << 32 | round);
      CloseHandle(h);
    }
    done.store(true);
  });
  while (!done.load()) {
    const uint64_t now = current.load();
    auto object = zwin::kernel_object(static_cast<HANDLE>(now >> 32), ZWIN_KIND_EVENT);
    // Null is a correct answer: the token has ended, or no round has been stored yet.
    if (object == nullptr) continue;
    // Rounds go up to 20,000 and fit the low 32 bits. An old token that led to a later round's
    // object would show a different tag here.
    ASSERT_EQ(static_cast<Tagged&>(*object).tag, now & 0xFFFFFFFF);
  }
  opener.join();
}

}  // namespace
