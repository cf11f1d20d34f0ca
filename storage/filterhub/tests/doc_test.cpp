/*
 * Checks document descriptors: their attributes, the open and created flags, deletion, failed
 * creation and the calls for pages. A small document filter logs each message with its parameters
 * and answers from a global script, while what it does not handle goes on to DefDocProc. The
 * fixture makes one document per test and empties the log, so a test sees just the messages its
 * own calls cause. Changing the script between calls makes the filter fail at a chosen point.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filterhub.h"
#include "win/handles.h"

namespace {

// A document filter that records its messages and answers pages with
// handles of its own making; the rest goes to DefDocProc.
struct DocScript {
  std::vector<UINT> messages;
  // Entry i belongs to entry i of messages, as both are filled by the same call and must be
  // cleared together.
  std::vector<std::pair<WPARAM, LPARAM>> params;
  ZERR init_status = 0;
  ZERR answer = 0;  // status of the open, close, create, pack and remove messages
  DWORD private_size = 32;
};
// The procedure is a plain function without a context argument, so its script has to be global.
DocScript doc_script;

DWORD WINAPI TestDocProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  doc_script.messages.push_back(message);
  doc_script.params.emplace_back(wParam, lParam);
  switch (message) {
    case DOCMSG_GETDATASIZE:
      return doc_script.private_size;
    case DOCMSG_INIT:
      *status = doc_script.init_status;
      return 0;
    case DOCMSG_CREATE:
    case DOCMSG_OPEN:
    case DOCMSG_CLOSE:
    case DOCMSG_PACK:
    case DOCMSG_REMOVE:
      *status = doc_script.answer;
      return 0;
    case DOCMSG_CREATEPAGE:
    case DOCMSG_OPENPAGE:
      // The page number can be read off the handle: page 3 answers 0x1003. No such image exists,
      // so the tests just pass the value along.
      return 0x1000 + static_cast<DWORD>(lParam);
    case DOCMSG_GETATTR:
      // For this message the status brings in the size of the buffer. "TIF" needs 4 bytes with its
      // terminator, and the answer 3 leaves the terminator out.
      if (wParam == DOCATTR_DEFEXT && lParam != 0 && *status >= 4) {
        std::memcpy(reinterpret_cast<char*>(lParam), "TIF", 4);
        return 3;
      }
      break;
    default:
      break;
  }
  return DefDocProc(data, message, wParam, lParam, status);
}

class Document : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh script undoes the failures an earlier test may have set, which would otherwise make
    // the creation below fail.
    doc_script = DocScript();
    ZERR status = 1;
    doc = CreateDocDesc(TestDocProc, &status);
    ASSERT_NE(doc, 0u);
    EXPECT_EQ(status, 0);
    doc_script.messages.clear();
    doc_script.params.clear();
  }
  void TearDown() override {
    // A test that deletes the document itself sets doc to 0, so it is not deleted twice.
    if (doc != 0) DeleteDocDesc(doc);
  }
  DWORD attr(DWORD id) { return GetDocAttr(doc, id, nullptr); }

  DocDesc doc = 0;
};

TEST_F(Document, DefaultProcedureAttributes) {
  struct Case {
    const char* what;
    DWORD id;
    LPARAM value;
    ZERR set_status;
    DWORD old;
    DWORD read_back;
    ZERR get_status;
  } cases[] = {
      {"page count is the filter's", DOCATTR_PAGECOUNT, 3, -11, 0, 0, ZERR_BAD_ID},
      {"own handle is read-only", DOCATTR_HANDLE, 3, -11, 0, 0 /* filled below */, 0},
      {"created stored as 0 or 1", DOCATTR_CREATED, 7, 0, 0, 1, 0},
      {"open stored as 0 or 1", DOCATTR_OPEN, 0, 0, 0, 0, 0},
      {"document module", DOCATTR_DOCMODULE, 0x1234, 0, 0, 0x1234, 0},
      {"page module", DOCATTR_PAGEMODULE, 0x5678, 0, 0, 0x5678, 0},
      {"user word 50", DOCATTR_USER1, -1, 0, 0, 0xFFFFFFFF, 0},
      {"user word 51", DOCATTR_USER2, 9, 0, 0, 9, 0},
      {"file name is the filter's", DOCATTR_FILENAME, 0, ZERR_BAD_ID, 0, 0, ZERR_BAD_ID},
  };
  // The rows share one document, and the module row leaves 0x1234 behind for the check after the
  // loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZERR status = 1;
    const DWORD old = SetDocAttr(doc, c.id, c.value, &status);
    EXPECT_EQ(status, c.set_status);
    EXPECT_EQ(old, c.old);
    status = 1;
    const DWORD value = GetDocAttr(doc, c.id, &status);
    EXPECT_EQ(status, c.get_status);
    // The handle is known only when the test runs, so its row is compared with doc and its
    // read_back is not used.
    EXPECT_EQ(value, c.id == DOCATTR_HANDLE ? doc : c.read_back);
  }
  ZERR status = 0;
  EXPECT_EQ(SetDocAttr(doc, DOCATTR_DOCMODULE, 1, &status), 0x1234u) << "a set answers the old value";

  status = 0;
  EXPECT_EQ(DefDocProc(nullptr, DOCMSG_GETATTR, DOCATTR_OPEN, 0, &status), 0u);
  EXPECT_EQ(status, -17);
  int stray[16] = {};
  status = 0;
  // The pointer is in the middle of the zeroed array, so there is readable memory on both sides of
  // it and still no descriptor.
  EXPECT_EQ(DefDocProc(stray + 8, DOCMSG_GETATTR, DOCATTR_OPEN, 0, &status), 0u);
  EXPECT_EQ(status, -17) << "private data of no descriptor";
}

TEST_F(Document, OpenCloseCreatePackRemove) {
  EXPECT_EQ(PackDoc(doc), ZERR_NOT_OPEN);
  EXPECT_EQ(CloseDoc(doc), ZERR_NOT_OPEN);
  EXPECT_TRUE(doc_script.messages.empty()) << "nothing is sent for a closed document";

  EXPECT_EQ(CreateDoc(doc), 0);
  EXPECT_EQ(attr(DOCATTR_OPEN), 1u);
  EXPECT_EQ(attr(DOCATTR_CREATED), 1u);
  // The refused calls send no message of their own, which the list of state messages below
  // confirms.
  EXPECT_EQ(CreateDoc(doc), ZERR_ALREADY_OPEN);
  EXPECT_EQ(OpenDoc(doc), ZERR_ALREADY_OPEN);
  EXPECT_EQ(RemoveDoc(doc), ZERR_ALREADY_OPEN);
  EXPECT_EQ(PackDoc(doc), 0);
  EXPECT_EQ(CloseDoc(doc), 0);
  EXPECT_EQ(attr(DOCATTR_OPEN), 0u);
  EXPECT_EQ(attr(DOCATTR_CREATED), 1u) << "closing keeps the created flag";
  EXPECT_EQ(OpenDoc(doc), 0);
  EXPECT_EQ(attr(DOCATTR_CREATED), 0u) << "opening clears it";
  EXPECT_EQ(CloseDoc(doc), 0);
  EXPECT_EQ(RemoveDoc(doc), 0);
  std::vector<UINT> state_messages;
  // Reading the flags through attr sends DOCMSG_GETATTR, so these entries are left out to keep the
  // sequence readable.
  for (UINT m : doc_script.messages) {
    if (m != DOCMSG_GETATTR) state_messages.push_back(m);
  }
  EXPECT_EQ(state_messages, (std::vector<UINT>{DOCMSG_CREATE, DOCMSG_PACK, DOCMSG_CLOSE, DOCMSG_OPEN, DOCMSG_CLOSE,
                                               DOCMSG_REMOVE}));

  // A failed open or create must leave the document closed, or the calls that follow would get
  // ZERR_ALREADY_OPEN.
  doc_script.answer = -3;
  EXPECT_EQ(OpenDoc(doc), -3);
  EXPECT_EQ(attr(DOCATTR_OPEN), 0u);
  doc_script.answer = -8;
  EXPECT_EQ(CreateDoc(doc), -8);
  EXPECT_EQ(attr(DOCATTR_OPEN), 0u);
  doc_script.answer = 0;
  ASSERT_EQ(OpenDoc(doc), 0);
  doc_script.answer = -13;
  EXPECT_EQ(CloseDoc(doc), -13);
  EXPECT_EQ(attr(DOCATTR_OPEN), 0u) << "closed whatever the filter answers";
}

TEST_F(Document, DeleteClosesAnOpenDocumentFirst) {
  ASSERT_EQ(OpenDoc(doc), 0);
  doc_script.messages.clear();
  EXPECT_EQ(DeleteDocDesc(doc), 0);
  // The filter is told to close before it is told to destroy its data. The list is compared whole,
  // so an extra message would fail the test.
  EXPECT_EQ(doc_script.messages, (std::vector<UINT>{DOCMSG_CLOSE, DOCMSG_DESTROY}));
  EXPECT_EQ(GetDocAttr(doc, DOCATTR_OPEN, nullptr), 0u);
  // The handle is dead after the deletion and is refused like one that never existed.
  EXPECT_EQ(OpenDoc(doc), ZERR_BAD_HANDLE);
  doc = 0;
}

TEST_F(Document, CreationFailures) {
  const DWORD handles = zwin_handle_count();
  ZERR status = 0;
  EXPECT_EQ(CreateDocDesc(nullptr, &status), 0u);
  EXPECT_EQ(status, ZERR_BAD_HANDLE);
  // Both signs are tried because images differ here: a positive status from their init message
  // still gives a descriptor.
  for (ZERR init : {ZERR{4}, ZERR{-4}}) {
    doc_script.init_status = init;
    EXPECT_EQ(CreateDocDesc(TestDocProc, &status), 0u);
    EXPECT_EQ(status, init) << "any status but 0 fails the creation";
  }
  // The count includes the fixture's own document, so equal numbers mean the failed creations
  // released what they had taken.
  EXPECT_EQ(zwin_handle_count(), handles);
}

TEST_F(Document, PagesAndOwnMessagesPassThrough) {
  ZERR status = 1;
  EXPECT_EQ(DocCreateImage(doc, 1, 0, &status), 0x1000u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(DocOpenImage(doc, 1, 3, &status), 0x1003u);
  EXPECT_EQ(DocCloseoutImage(doc, 0x1003), 0);
  EXPECT_EQ(DocRemoveImage(doc, 0x1000), 0);
  EXPECT_EQ(doc_script.messages, (std::vector<UINT>{DOCMSG_CREATEPAGE, DOCMSG_OPENPAGE, DOCMSG_CLOSEOUTPAGE,
                                                     DOCMSG_REMOVEPAGE}));
  // Index 2 is the third message, DOCMSG_CLOSEOUTPAGE.
  EXPECT_EQ(doc_script.params[2].first, 0x1003u) << "the page goes in wParam";

  char text[8] = "......";
  EXPECT_EQ(GetDocAttrString(doc, DOCATTR_DEFEXT, text, sizeof text, &status), 3u);
  EXPECT_STREQ(text, "TIF");
  status = 5;
  // The status 5 is replaced by 0, so the default procedure treats a message it does not know as a
  // success.
  EXPECT_EQ(CallDocProc(doc, 0x200, 1, 2, &status), 0u);
  EXPECT_EQ(status, 0) << "an unknown message answers 0";

  std::strcpy(text, "keep");
  status = 0;
  EXPECT_EQ(GetDocAttrString(0, DOCATTR_DEFEXT, text, sizeof text, &status), 0u);
  EXPECT_EQ(status, ZERR_BAD_HANDLE);
  // Image descriptors behave differently: there a bad handle empties the string.
  EXPECT_STREQ(text, "keep") << "a bad document leaves the buffer as it was";
  EXPECT_EQ(DocCloseoutImage(0, 5), ZERR_BAD_HANDLE);
}

}  // namespace
