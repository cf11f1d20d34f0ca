// formmod.zpm through the process-module protocol, loaded by name as a
// scheduler loads it: the settings, the form slots and how they move, and
// recognition of TIFF pages drawn by netpbm (examples/make_form_pages.sh,
// run when the suite is built) and read through a storage session.

#include <cstring>
#include <string>
#include <vector>

#include "form_pages.h"
#include "instance.h"
#include "test_files.h"
#include "win/module.h"
#include "win/ui/window.h"
#include "zpm310.h"
#include "zvstg310.h"

namespace {

using namespace frmtest;

// The protocol carries plain values and addresses in the same DWORD_PTR argument. A set passes the
// value itself there, while a get passes the address of the buffer to fill.
DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

std::string pages_dir() { return ztest::output_dir() + "/form_pages"; }

// The module under test and the storage session that reads the page files are separate. SetUp
// creates module_, but session_ is opened only by the first recognize, so the tests of settings
// alone never open it.
class FormModule : public testing::Test {
 protected:
  // The INI file has to be written before the create, because the module's first instance opens
  // its own storage session from it. AFirstCreateThatCannotOpenTheSessionLeavesNothing calls this
  // a second time to put the good file back.
  void SetUp() override {
    // Each test has a drive C: of its own.
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"),
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                          "\r\n\r\n[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n"
                          "\r\n[WIN32 Document Filters]\r\nDocFlt1=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\r\n");
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/formmod.zpm").c_str(), nullptr, &module_), 0);
  }
  // The instance goes first, then the test's session, and the image library last, since both of
  // the others work through it. A zero handle means that the create failed or that the session was
  // not needed.
  void TearDown() override {
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    if (session_ != 0) {
      EXPECT_EQ(STG_Close(session_), 0);
    }
    IPLClose(nullptr, nullptr);
  }

  ZERR get(DWORD id, DWORD* value, LONG index = 0) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, index, ptr(value), 4);
  }
  // The odd start value keeps a failed get from passing for a real 0: besides the failed status,
  // the caller's own comparison then fails as well.
  DWORD value_of(DWORD id, LONG index = 0) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(get(id, &v, index), 0) << id << "[" << index << "]";
    return v;
  }
  // Registrations can be negative. A horizontal register of -150 arrives as the DWORD 4294967146
  // and is -150 again only after this cast.
  LONG signed_of(DWORD id, LONG index) { return static_cast<LONG>(value_of(id, index)); }
  // A name may fill all 128 bytes with no terminator, so the length is bounded by the block
  // instead of being left to a plain string conversion.
  std::string name_of(LONG index) {
    char name[frm::kNameSize] = {};
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, frm::kFormFileName, index, ptr(name), sizeof name), 0);
    return std::string(name, strnlen(name, sizeof name));
  }
  ZERR set(DWORD id, DWORD value, LONG index = 0) {
    return ZPM_CallProcessProc(module_, ZPM_MSG_SET, id, index, value, 4);
  }
  // The position is the setting's index and counts from 1, while the slots of all other form
  // settings count from 0: insert(1) makes a new slot 0. The written value, 0, carries no
  // information.
  ZERR insert(LONG position) { return set(frm::kFormListMod, 0, position); }
  // Reading the same setting that inserts on a write removes the form at the 1-based position. The
  // value read has no use, but the call needs somewhere to put it.
  ZERR remove(LONG position) {
    DWORD unused = 0;
    return get(frm::kFormListMod, &unused, position);
  }
  ZERR command(DWORD number) { return ZPM_CallProcessProc(module_, ZPM_MSG_COMMAND, number, 0, 0, 0); }
  // The file name is a fixed binary block, so the whole zero-padded block is sent whatever the
  // name's length. A name of 128 characters or more leaves no terminating zero, which the training
  // tests use on purpose.
  ZERR set_name(LONG slot, const std::string& name) {
    char block[frm::kNameSize] = {};
    std::memcpy(block, name.data(), std::min(name.size(), sizeof block));
    return ZPM_CallProcessProc(module_, ZPM_MSG_SET, frm::kFormFileName, slot, ptr(block), sizeof block);
  }
  // Forms at the end of the list, from files of the pages folder.
  void add_forms(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const DWORD count = value_of(frm::kFormListCount);
      ASSERT_EQ(insert(static_cast<LONG>(count + 1)), 0);
      ASSERT_EQ(set_name(static_cast<LONG>(count), pages_dir() + "/" + n + ".tif"), 0);
    }
  }

  // Command 1 on a page file, copied into an in-memory descriptor as a
  // scheduler hands pages on.
  ZERR recognize(const std::string& name, DWORD side = 1) {
    if (session_ == 0) open_session();
    DWORD pages = 0;
    DocDesc doc = 0;
    ImageDesc file = 0;
    const std::string path = pages_dir() + "/" + name + ".tif";
    EXPECT_EQ(STG_DocAsImageOpen(session_, path.c_str(), 1, &pages, &doc, &file), 0) << path;
    ImageDesc memory = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &memory, IPL_STG_BY_ID), 0);
    ZERR s = 0;
    SetImageAttr(memory, IMGATTR_COMPFORMAT, ZGCOMPRAW, &s);
    EXPECT_EQ(STG_ImageCopy(session_, file, memory), 0);
    STG_DocAsImageClose(session_, doc, file);
    // The side must be on the descriptor before the command runs. Side 1 is judged under kEnable
    // and side 0, the back, under kEnableBack.
    SetImageAttr(memory, 225, side, &s);
    EXPECT_EQ(set(ZPM_SET_IMAGE, memory), 0);
    const ZERR status = command(ZPM_CMD_PROCESS);
    // The command may leave a different descriptor in hID than the one handed over, so the one to
    // delete is read back from the module and not taken from memory.
    const DWORD after = value_of(ZPM_SET_IMAGE);
    if (after != 0) DeleteImageDesc(after);
    return status;
  }
  // The INI file name and the two section names must be set before the refresh, which loads the
  // filters they lead to. Each length counts the terminating zero.
  void open_session() {
    ASSERT_EQ(STG_Open(&session_), 0);
    for (auto [id, text] : {std::pair<DWORD, const char*>{STG_SET_szIniFilename, "Zivra200.ini"},
                            {STG_SET_szStgSection, "WIN32 Storage Filters"},
                            {STG_SET_szDocSection, "WIN32 Document Filters"}}) {
      ASSERT_EQ(STG_SetSetting(session_, id, 0, static_cast<DWORD>(std::strlen(text) + 1), ptr(text)), 0);
    }
    ASSERT_EQ(STG_Refresh(session_), 0);
  }

  ZPMHandle module_ = 0;
  ZVStorageHandle session_ = 0;
};

// ---- Settings and slots -------------------------------------------------------

TEST_F(FormModule, ANewInstanceHasNoForms) {
  char text[256] = {};
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0, ptr(text), 80), 0);
  EXPECT_STREQ(text, "Form Recognition Zivra Process Module DLL");
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, ZPM_SET_HELP_FILE, 0, ptr(text), sizeof text), 0);
  EXPECT_STREQ(text, "MATCH100.HLP");
  struct Default {
    DWORD id, value;
  };
  const Default defaults[] = {{frm::kFormListCount, 0},     {ZPM_SET_ACTIVE_DIALOG, 1}, {frm::kRecQuality, 4},
                              {frm::kCalcHorzRegister, 1},  {frm::kSkewCompensate, 1},  {frm::kScaleCompensate, 0},
                              {frm::kEnable, 0},            {frm::kEnableBack, 0},      {frm::kNumReturnCandidates, 0},
                              {ZPM_SET_MAX_SETTINGS, 41},   {ZPM_SET_TYPE, 2},          {ZPM_SET_VERSION, 0x3001E}};
  for (const Default& d : defaults) EXPECT_EQ(value_of(d.id), d.value) << std::hex << d.id;
  // Index -1 asks for the capability instead of the value. 7 allows the bits 1, 2 and 4, and the
  // default 4 is one of them; the 3 written next is 1 and 2 together and is refused although both
  // bits are allowed.
  EXPECT_EQ(value_of(frm::kRecQuality, -1), 7u) << "the quality's capability";
  EXPECT_EQ(set(frm::kRecQuality, 3), ZERR_NOT_CAPABLE) << "one quality at a time";
  EXPECT_EQ(set(ZPM_SET_ACTIVE_DIALOG, 3), ZERR_BAD_VALUE);
  // Dialog 0 is none; 1 and 2, with nobody to answer them, are cancelled.
  for (auto [active, result] : {std::pair<DWORD, ZERR>{0, ZERR_NOT_CAPABLE}, {1, -52}, {2, -52}}) {
    ASSERT_EQ(set(ZPM_SET_ACTIVE_DIALOG, active), 0);
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_DIALOG, 0, 0, 0, 0), result) << active;
  }
  for (DWORD id : {frm::kFormListCount, frm::kNumResults, frm::kFormConfidence, frm::kVertRegister,
                   frm::kFormPageCount}) {
    EXPECT_EQ(set(id, 1), ZERR_READ_ONLY) << id;
  }
}

// The entry point is called directly here, because a null or made-up instance cannot be passed
// through the handle that ZPM_CallProcessProc takes.
TEST_F(FormModule, TheInstanceIsChecked) {
  using Proc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  // The fixture's instance already has this library loaded, so this only adds a reference, and the
  // FreeLibrary at the end drops that one again.
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/formmod.zpm").c_str());
  ASSERT_NE(library, 0u);
  const auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, "ZPM_ProcessProc")));
  ASSERT_NE(proc, nullptr);
  DWORD size = 0;
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  EXPECT_EQ(size, sizeof(frm::FrmInstance));
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 2), ZERR_PARAM_SIZE);
  // The block has the right size and the right tag but was never created by the module. A check of
  // the tag alone would accept it, so the module has to know its live instances by other means.
  std::vector<char> other(sizeof(frm::FrmInstance));
  std::memcpy(other.data(), frm::kTag, 4);
  EXPECT_EQ(proc(other.data(), ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE) << "tagged, not live";
  FreeLibrary(library);
}

TEST_F(FormModule, InsertedFormsAreEmptyAndMoveUp) {
  ASSERT_EQ(insert(1), 0);
  EXPECT_EQ(value_of(frm::kFormListCount), 1u);
  EXPECT_EQ(value_of(frm::kFormPageNumber, 0), 1u);
  EXPECT_EQ(value_of(frm::kFormPageCount, 0), 1u);
  EXPECT_EQ(name_of(0), "");
  ASSERT_EQ(set(frm::kFormTag, 77, 0), 0);
  ASSERT_EQ(set_name(0, "first.tif"), 0);
  ASSERT_EQ(insert(1), 0);
  EXPECT_EQ(value_of(frm::kFormListCount), 2u);
  EXPECT_EQ(value_of(frm::kFormTag, 1), 77u) << "the first form moved to slot 1";
  EXPECT_EQ(name_of(1), "first.tif");
  EXPECT_EQ(value_of(frm::kFormTag, 0), 0u);
  EXPECT_EQ(name_of(0), "");
  struct Refused {
    const char* what;
    bool isInsert;
    LONG position;
  };
  // With two forms in the list an insert may name positions 1 to 3 and a remove positions 1 to 2.
  // That makes 4 and 3 the first refused values at the upper end.
  for (const Refused& r : {Refused{"insert at 0", true, 0}, Refused{"insert past count + 1", true, 4},
                           Refused{"insert at -1", true, -1}, Refused{"remove at 0", false, 0},
                           Refused{"remove past the count", false, 3}}) {
    EXPECT_EQ(r.isInsert ? insert(r.position) : remove(r.position), ZERR_BAD_INDEX) << r.what;
  }
  EXPECT_EQ(value_of(frm::kFormListCount), 2u);
  // Two forms are already there, so each n is exactly count + 1, and the loop ends with the list
  // full at 100.
  for (LONG n = 3; n <= 100; ++n) ASSERT_EQ(insert(n), 0) << n;
  // On a full list the status is ZERR_BAD_PARAM and not ZERR_BAD_INDEX, even for position 1, which
  // is a valid one: it is the limit that refuses, not the position.
  EXPECT_EQ(insert(101), ZERR_BAD_PARAM) << "a 101st form";
  EXPECT_EQ(insert(1), ZERR_BAD_PARAM);
  EXPECT_EQ(value_of(frm::kFormListCount), 100u);
}

// Each slot gets values that name their origin, so a value found in slot 0 after the removal shows
// whether it moved. Tag 101, page 3, top 10 and height 501 come from i = 1, while data 11 and
// "user 0" come from i = 0 and stayed.
TEST_F(FormModule, ARemovedFormsSuccessorsMoveDownButNotTheCallersData) {
  for (LONG i = 0; i < 3; ++i) {
    ASSERT_EQ(insert(i + 1), 0);
    ASSERT_EQ(set(frm::kFormTag, 100 + i, i), 0);
    ASSERT_EQ(set_name(i, "form" + std::to_string(i) + ".tif"), 0);
    ASSERT_EQ(set(frm::kFormPageNumber, 2 + i, i), 0);
    ASSERT_EQ(set(frm::kFormZoneTop, 10 * i, i), 0);
    ASSERT_EQ(set(frm::kFormZoneHeight, 500 + i, i), 0);
    ASSERT_EQ(set(frm::kFormData, 11 * (i + 1), i), 0);
    const std::string user = "user " + std::to_string(i);
    ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, frm::kUser1, i, ptr(user.c_str()),
                                  static_cast<DWORD>(user.size() + 1)),
              0);
  }
  ASSERT_EQ(remove(1), 0);
  EXPECT_EQ(value_of(frm::kFormListCount), 2u);
  EXPECT_EQ(value_of(frm::kFormTag, 0), 101u);
  EXPECT_EQ(name_of(0), "form1.tif");
  EXPECT_EQ(value_of(frm::kFormPageNumber, 0), 3u);
  EXPECT_EQ(value_of(frm::kFormZoneTop, 0), 10u);
  EXPECT_EQ(value_of(frm::kFormZoneHeight, 0), 501u);
  EXPECT_EQ(value_of(frm::kFormData, 0), 11u) << "the caller's data stays with the position";
  const char* user = nullptr;
  // A get of a list setting stores a pointer to the module's block, not the text, hence the size
  // of a pointer. The block belongs to the instance and must not be freed here.
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, frm::kUser1, 0, ptr(&user), sizeof user), 0);
  EXPECT_STREQ(user, "user 0");
  EXPECT_EQ(value_of(frm::kFormTag, 2), 0u) << "the last slot is cleared";
  EXPECT_EQ(name_of(2), "");
  // Set 26 runs command 52 and keeps its own value.
  EXPECT_EQ(set(frm::kExecuteMethod, 52), 0);
  EXPECT_EQ(value_of(frm::kFormListCount), 0u);
  EXPECT_EQ(value_of(frm::kExecuteMethod), 0u);
  // The list blocks of mptrUser1 go with the instance (LeakSanitizer).
}

TEST_F(FormModule, DefaultsRemoveTheForms) {
  add_forms({"bar", "invoice"});
  // Training first means that the forms hold features as well as names when the defaults take them
  // away.
  ASSERT_EQ(command(frm::kTrainMissing), 0);
  ASSERT_EQ(set(frm::kRecQuality, 1), 0);
  ASSERT_EQ(command(ZPM_CMD_DEFAULTS), 0);
  EXPECT_EQ(value_of(frm::kFormListCount), 0u);
  EXPECT_EQ(value_of(frm::kRecQuality), 4u);
  ASSERT_EQ(insert(1), 0);
  EXPECT_EQ(name_of(0), "") << "no name left behind";
}

// ---- Training and recognition of TIFF pages -----------------------------------

struct Expect {
  const char* form;
  const char* page;
  DWORD confidence;
  LONG vert, vertErr, horz;
};

// A page whose content lies lower or further right than its form gives positive registers: down10
// gives 10 and right20 gives 20. The blank form shows that the registers mean nothing at
// confidence 0, for they then hold 149 and -150.
TEST_F(FormModule, APageIsRegisteredAgainstItsForm) {
  const Expect cases[] = {
      {"bar", "bar-same", 1000, 0, 1, 0},
      {"bar", "bar-down10", 1000, 10, 1, 0},
      {"bar", "bar-right20", 1000, 0, 1, 20},
      {"blank", "bar-same", 0, 149, 0, -150},
  };
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  for (const Expect& e : cases) {
    // An empty list puts each case's form in slot 0, where the checks below read the results.
    ASSERT_EQ(command(frm::kRemoveAll), 0);
    add_forms({e.form});
    // No training command comes before this, as command 1 trains the forms that are not trained
    // yet.
    ASSERT_EQ(recognize(e.page), 0) << e.page;
    EXPECT_EQ(value_of(frm::kFormConfidence, 0), e.confidence) << e.page;
    EXPECT_EQ(signed_of(frm::kVertRegister, 0), e.vert) << e.page;
    EXPECT_EQ(signed_of(frm::kVertRegisterErr, 0), e.vertErr) << e.page;
    EXPECT_EQ(signed_of(frm::kHorzRegister, 0), e.horz) << e.page;
    EXPECT_EQ(value_of(frm::kNumResults), 1u);
  }
}

// The results use two kinds of index. uResultIndeces is read by rank and gives a slot, while
// confidence and registers are read by slot. For "order-moved" rank 0 must give 1, and the order
// form's confidence is then at index 1.
TEST_F(FormModule, EveryScannedCopyRanksItsOwnFormFirst) {
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  add_forms({"invoice", "order", "survey"});
  ASSERT_EQ(command(frm::kTrainMissing), 0);
  const char* forms[] = {"invoice", "order", "survey"};
  for (DWORD slot = 0; slot < 3; ++slot) {
    for (const char* kind : {"filled", "moved", "noisy", "turned"}) {
      const std::string page = std::string(forms[slot]) + "-" + kind;
      ASSERT_EQ(recognize(page), 0) << page;
      EXPECT_EQ(value_of(frm::kResultIndeces, 0), slot) << page;
      EXPECT_EQ(value_of(frm::kNumResults), 3u);
      EXPECT_GT(value_of(frm::kFormConfidence, static_cast<LONG>(slot)), 500u) << page;
      if (std::string(kind) == "moved") {
        EXPECT_EQ(signed_of(frm::kVertRegister, static_cast<LONG>(slot)), 14) << page;
        EXPECT_EQ(signed_of(frm::kHorzRegister, static_cast<LONG>(slot)), 9) << page;
      }
    }
  }
  // By scale, pages scaled by 3 % still find their forms, with no
  // registration. (Not the survey: its grid repeats one spacing, and every
  // pair of its page's rows at that spacing votes for every form pair, so by
  // scale every form reaches the full confidence on it.)
  ASSERT_EQ(set(frm::kScaleCompensate, 1), 0);
  // Only the horizontal register has a switch of its own. The vertical one is checked for 0 as
  // well, because matching by scale gives no offset.
  ASSERT_EQ(set(frm::kCalcHorzRegister, 0), 0);
  for (DWORD slot = 0; slot < 2; ++slot) {
    const std::string page = std::string(forms[slot]) + "-scaled";
    ASSERT_EQ(recognize(page), 0) << page;
    EXPECT_EQ(value_of(frm::kResultIndeces, 0), slot) << page;
    for (LONG s = 0; s < 3; ++s) {
      EXPECT_EQ(signed_of(frm::kVertRegister, s), 0);
      EXPECT_EQ(signed_of(frm::kHorzRegister, s), 0);
    }
  }
}

TEST_F(FormModule, ResultsFollowTheirFormsAndTheCandidatesTheList) {
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  ASSERT_EQ(set(frm::kNumReturnCandidates, 5), 0);
  add_forms({"invoice", "order", "survey"});
  // The command itself writes the lowered candidate count back into the setting: 5 was accepted by
  // the set, and 3 is read after this page.
  ASSERT_EQ(recognize("order-moved"), 0);
  EXPECT_EQ(value_of(frm::kNumReturnCandidates), 3u) << "lowered to the forms there are";
  EXPECT_EQ(value_of(frm::kNumResults), 3u);
  const DWORD confidence = value_of(frm::kFormConfidence, 1);
  const LONG vert = signed_of(frm::kVertRegister, 1);
  // Position 1 is slot 0, the invoice, so the order form moves from slot 1 to slot 0. Its results
  // are saved above because their old index no longer finds them.
  ASSERT_EQ(remove(1), 0);
  EXPECT_EQ(value_of(frm::kFormConfidence, 0), confidence) << "the order form's results moved with it";
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), vert);
}

TEST_F(FormModule, APageOfAMultiPageFileIsAForm) {
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  add_forms({"twopage", "invoice"});
  // Pages count from 1. A new slot reports a page count of 1 until its file has been opened for
  // training, and the 2 checked below is the count found in the file.
  ASSERT_EQ(set(frm::kFormPageNumber, 2, 0), 0);
  ASSERT_EQ(recognize("survey-filled"), 0);
  EXPECT_EQ(value_of(frm::kFormPageCount, 0), 2u);
  EXPECT_EQ(value_of(frm::kResultIndeces, 0), 0u);
  // Page 1 of the file is the order form.
  ASSERT_EQ(set(frm::kFormPageNumber, 1, 0), 0);
  ASSERT_EQ(recognize("order-filled"), 0);
  EXPECT_EQ(value_of(frm::kResultIndeces, 0), 0u);
}

TEST_F(FormModule, SidesAndPagesThatAreNotBitonal) {
  add_forms({"bar"});
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  ASSERT_EQ(recognize("bar-down10"), 0);
  ASSERT_EQ(value_of(frm::kFormConfidence, 0), 1000u);
  // A back page with only the front enabled: nothing changes.
  ASSERT_EQ(recognize("bar-same", 0), 0);
  // The 10 is left from bar-down10. Had the back page been read, bar-same would have given 0, as
  // it does once kEnableBack is set.
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 10);
  ASSERT_EQ(set(frm::kEnableBack, 1), 0);
  ASSERT_EQ(recognize("bar-same", 0), 0);
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 0);
  // A grey page, and a descriptor of 4 bits a pixel: every result 0, and
  // success.
  ASSERT_EQ(recognize("grey"), 0);
  EXPECT_EQ(value_of(frm::kFormConfidence, 0), 0u);
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 0);
  EXPECT_EQ(signed_of(frm::kVertRegisterErr, 0), 0);
  EXPECT_EQ(signed_of(frm::kHorzRegister, 0), 0);
  // This fills the results with non-zero values again. Without it the zeros expected after the
  // next page could be left over from the grey one.
  ASSERT_EQ(recognize("bar-down10"), 0);
  ASSERT_EQ(value_of(frm::kFormConfidence, 0), 1000u);
  const ImageDesc grey = descriptor_of(Page(600, 400, {{0, 100, 600, 20}}));
  ZERR s = 0;
  SetImageAttr(grey, IMGATTR_BITSPERSAMPLE, 4, &s);
  ASSERT_EQ(set(ZPM_SET_IMAGE, grey), 0);
  EXPECT_EQ(command(ZPM_CMD_PROCESS), 0);
  EXPECT_EQ(value_of(frm::kFormConfidence, 0), 0u);
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 0);
  EXPECT_EQ(signed_of(frm::kVertRegisterErr, 0), 0);
  DeleteImageDesc(value_of(ZPM_SET_IMAGE));
}

TEST_F(FormModule, AFormThatCannotBeTrainedStopsEveryRecognition) {
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  add_forms({"bar", "missing"});
  // Only the sign of the status is checked, and the value is kept so that the later failures can
  // be compared with it.
  const ZERR failed = recognize("bar-same");
  EXPECT_LT(failed, 0);
  EXPECT_EQ(recognize("bar-down10"), failed) << "tried again, failing again";
  EXPECT_EQ(command(frm::kTrainMissing), failed);
  // Position 2 is slot 1, the form without a file. With it gone the bar form in slot 0 is enough
  // for the recognition to succeed.
  ASSERT_EQ(remove(2), 0);
  EXPECT_EQ(recognize("bar-down10"), 0);
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 10);
  // Names: empty, and 128 bytes without their end.
  ASSERT_EQ(insert(2), 0);
  EXPECT_EQ(command(frm::kTrainMissing), ZERR_BAD_FILE_SPEC);
  ASSERT_EQ(set_name(1, std::string(frm::kNameSize, 'a')), 0);
  EXPECT_EQ(command(frm::kTrainMissing), ZERR_BAD_FILE_SPEC);
  // A new file for the slot is trained again.
  ASSERT_EQ(set_name(1, pages_dir() + "/invoice.tif"), 0);
  EXPECT_EQ(command(frm::kTrainMissing), 0);
  ASSERT_EQ(set_name(0, pages_dir() + "/missing.tif"), 0);
  EXPECT_EQ(recognize("bar-same"), failed) << "the new name discarded the old features";
  // A zone whose top is past the page trains nothing.
  ASSERT_EQ(set_name(0, pages_dir() + "/bar.tif"), 0);
  // The zone top counts although bFormZoneEnabled is still at its default of 0 here.
  ASSERT_EQ(set(frm::kFormZoneTop, 5000, 0), 0);
  EXPECT_EQ(command(frm::kTrainMissing), ZERR_BAD_PARAM);
}

// The list is not emptied between rounds. Each adds two forms, inserts one and removes one, so it
// holds 2, 4 and then 6 forms, some of them from the same file, and trained slots are moved and
// dropped each time.
TEST_F(FormModule, TrainingInsertingRemovingAndRecognisingLeaveNothingBehind) {
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  for (int round = 0; round < 3; ++round) {
    add_forms({"invoice", "order"});
    ASSERT_EQ(recognize("order-filled"), 0);
    ASSERT_EQ(insert(1), 0);
    ASSERT_EQ(set_name(0, pages_dir() + "/survey.tif"), 0);
    ASSERT_EQ(recognize("survey-noisy"), 0);
    // From the second round on, slot 1 holds an older copy of the survey form with the same
    // features. The new one in slot 0 must still be ranked first, so the lower slot wins a tie.
    EXPECT_EQ(value_of(frm::kResultIndeces, 0), 0u);
    ASSERT_EQ(set(frm::kFormPageNumber, 1, 1), 0);
    ASSERT_EQ(remove(2), 0);
    ASSERT_EQ(recognize("order-moved"), 0);
  }
  // The rest goes with the instance; LeakSanitizer reports what would stay.
}

TEST_F(FormModule, AFirstCreateThatCannotOpenTheSessionLeavesNothing) {
  // The instances share one session, and only the first create opens it. The fixture's instance
  // has to go first, or the create below would find a session already open and never meet the bad
  // path.
  ASSERT_EQ(ZPM_ProcessDestroy(module_), 0);
  module_ = 0;
  // No filter library where the INI file says they are: the session's
  // refresh fails, and so does the create, with its status.
  ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"), "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                                                                    "/nowhere\r\n");
  ZPMHandle failed = 0;
  EXPECT_LT(ZPM_ProcessCreate((ztest::output_dir() + "/formmod.zpm").c_str(), nullptr, &failed), 0);
  EXPECT_EQ(failed, 0u);
  // The next create is the first again: it opens the session the forms need.
  SetUp();
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  add_forms({"bar"});
  EXPECT_EQ(recognize("bar-down10"), 0);
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 10);
}

TEST_F(FormModule, TheSpinClassIsRegisteredUnderTheModule) {
  // The dialogs' spins find their class under the module's own instance.
  const HINSTANCE library = static_cast<HINSTANCE>(value_of(ZPM_SET_PROCESS_DLL));
  ASSERT_NE(library, HINSTANCE{});
  WNDCLASSA wc{};
  // A window class is found by its name together with the instance that registered it, so the
  // module's handle has to be passed here and not that of the test program.
  EXPECT_TRUE(GetClassInfoA(library, "ZivraZPMDScroll", &wc));
}

TEST_F(FormModule, InstancesShareOneSession) {
  ZPMHandle second = 0;
  ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/formmod.zpm").c_str(), nullptr, &second), 0);
  // The first instance opened the session, and it is destroyed while the second is alive. module_
  // then takes over the second handle so that TearDown destroys it.
  ASSERT_EQ(ZPM_ProcessDestroy(module_), 0);
  module_ = second;
  ASSERT_EQ(set(frm::kEnable, 1), 0);
  add_forms({"bar"});
  EXPECT_EQ(recognize("bar-down10"), 0) << "the session outlives the first instance";
  EXPECT_EQ(signed_of(frm::kVertRegister, 0), 10);
}

}  // namespace
