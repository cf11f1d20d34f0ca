// filtermod.zpm through the process-module protocol: settings, command 1
// with and without an attribute store, the INI section and the settings
// dialog driven as a user drives it.

#include <set>

#include "ipl/filter.h"
#include "module_fixture.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/ui/automation.h"
#include <windows.h>

namespace {

using namespace modtest;

// These repeat the values in instance.h, because the test reaches the module only through its
// messages. A change there has to be made here too.
constexpr DWORD kEnable = 0x999A;
constexpr DWORD kAlgorithm = 0x999B;
constexpr DWORD kFilterTime = 0x999C;

class FilterModule : public ModuleTest {
 protected:
  FilterModule() : ModuleTest("filtermod.zpm") {}

  // Command 1 on the page; the page afterwards.
  Page filtered(const Page& page, ZERR expected = 0) {
    // The page is read back through hID after the run, not from the descriptor made here, because
    // process_page may have put another descriptor there.
    hold(descriptor_of(page));
    EXPECT_EQ(run(), expected);
    return held_page();
  }
};

// Checks the defaults first, then the short ids, then the refused sets, and last that the defaults
// command undoes what the test changed.
TEST_F(FilterModule, SettingsAndTheirIds) {
  EXPECT_EQ(text_of(ZPM_SET_DESCRIPTION), "Image Filter Zivra Process Module DLL");
  EXPECT_EQ(text_of(ZPM_SET_VERSION_TEXT), "V3.30.30");
  EXPECT_EQ(text_of(ZPM_SET_HELP_FILE), "SIEVE100.HLP");
  EXPECT_EQ(value_of(ZPM_SET_VERSION), 0x3001Eu);
  EXPECT_EQ(value_of(ZPM_SET_MAX_SETTINGS), 13u);
  EXPECT_EQ(value_of(ZPM_SET_TYPE), 4u);
  EXPECT_EQ(value_of(ZPM_SET_ACTIVE_DIALOG), 1u);
  EXPECT_EQ(value_of(ZPM_SET_ACTIVE_DIALOG, -4), 1u) << "the module has a dialog of its own";
  EXPECT_EQ(value_of(ZPM_SET_PRIVATE_SET_BASE), 0x9999u);
  EXPECT_EQ(value_of(kEnable), 0u);
  EXPECT_EQ(value_of(kAlgorithm), 1u);
  // Index -1 asks for the bits the setting can take, the mask from its row, and not for the
  // current value 1.
  EXPECT_EQ(value_of(kAlgorithm, -1), 0x1FFu);
  // Ids 1 to 3 lie above 0x9999.
  ASSERT_EQ(set(1, 1), 0);
  // Id 2 becomes 0x9999 + 2 = 0x999B, the algorithm setting, and 0x102 is two bits within the mask
  // 0x1FF.
  ASSERT_EQ(set(2, 0x102), 0);
  EXPECT_EQ(value_of(kEnable), 1u);
  EXPECT_EQ(value_of(kAlgorithm), 0x102u);
  EXPECT_EQ(value_of(2), 0x102u);
  DWORD v = 0;
  // mapped_id turns 0 into the base itself, which has no row in the table.
  EXPECT_EQ(get(0, &v), ZERR_BAD_ID) << "0x9999 is no setting";
  struct Refused {
    DWORD id, value;
    ZERR status;
  };
  // Id 3 and kFilterTime address the same read-only setting. A flag outside the mask (0x200) and a
  // number outside the range (2 where 1 is the most) are refused with different codes.
  const Refused refused[] = {
      {3, 5, ZERR_READ_ONLY},           {kFilterTime, 5, ZERR_READ_ONLY},
      {ZPM_SET_EXECUTE_TIME, 5, ZERR_READ_ONLY}, {ZPM_SET_TYPE, 4, ZERR_READ_ONLY},
      {2, 0x200, ZERR_NOT_CAPABLE},     {ZPM_SET_ACTIVE_DIALOG, 2, ZERR_BAD_VALUE},
  };
  for (const Refused& r : refused) EXPECT_EQ(set(r.id, r.value), r.status) << std::hex << r.id;
  // The dialog setting is moved off its default too, so all three writable switches differ before
  // the defaults command and a reset that missed one would show.
  ASSERT_EQ(set(ZPM_SET_ACTIVE_DIALOG, 0), 0);
  ASSERT_EQ(command(ZPM_CMD_DEFAULTS), 0);
  EXPECT_EQ(value_of(kEnable), 0u);
  EXPECT_EQ(value_of(kAlgorithm), 1u);
  EXPECT_EQ(value_of(ZPM_SET_ACTIVE_DIALOG), 1u);
}

// Calls the module's entry directly, so the checks seen are those of the entry itself. The size
// query is answered without an instance, but needs a place for the result and a size of 4.
TEST_F(FilterModule, TheInstanceIsChecked) {
  using Proc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/filtermod.zpm").c_str());
  ASSERT_NE(library, 0u);
  const auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, "ZPM_ProcessProc")));
  ASSERT_NE(proc, nullptr);
  DWORD size = 0;
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  EXPECT_EQ(size, 480u);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 2), ZERR_PARAM_SIZE);
  // The buffer has the right size and begins with the right tag, so its refusal shows that the tag
  // alone does not make an instance valid.
  char other[480] = {'.', 'f', 't', 'r'};
  EXPECT_EQ(proc(other, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE) << "tagged, not live";
  EXPECT_EQ(proc(nullptr, ZPM_MSG_CREATE, 0, 0, 0, 0), ZERR_BAD_HANDLE);
  FreeLibrary(library);
}

// Runs the library's filter on a second copy of the page and expects the module to give the same
// pixels, for each bit alone, for one pair and for all nine bits.
TEST_F(FilterModule, TheResultIsThatOfTheLibrarysFilter) {
  ASSERT_EQ(set(1, 1), 0);
  const Page page = speckled();
  for (DWORD algorithm : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u, 0x80u, 0x100u, 0x102u, 0x1FFu}) {
    SCOPED_TRACE(algorithm);
    ASSERT_EQ(set(2, algorithm), 0);
    ipltest::Image peer(cleantest::image_of(page));
    ASSERT_EQ(IPLFilter(peer, algorithm, nullptr), 0);
    const Page want = cleantest::page_of(peer);
    // Without this check, a filter that left the page alone would let the comparison below pass
    // even if the module did nothing.
    ASSERT_NE(want, page) << "the filter changes the page";
    EXPECT_EQ(filtered(page), want);
    EXPECT_EQ(value_of(ZPM_SET_EXECUTE_TIME), value_of(kFilterTime));
  }
}

// Either switch at 0 is enough to make process_page return early. It clears both times before that
// test, so they read 0 and not the values of an earlier page.
TEST_F(FilterModule, DisabledOrWithoutAlgorithmThePageStays) {
  const Page page = speckled();
  struct Case {
    DWORD enable, algorithm;
  };
  for (Case c : {Case{0, 0x1}, Case{1, 0}}) {
    ASSERT_EQ(set(1, c.enable), 0);
    ASSERT_EQ(set(2, c.algorithm), 0);
    EXPECT_EQ(filtered(page), page) << c.enable;
    EXPECT_EQ(value_of(ZPM_SET_EXECUTE_TIME), 0u);
    EXPECT_EQ(value_of(kFilterTime), 0u);
  }
}

// Without a store, a page that is not bitonal counts as success. process_page returns before it
// assigns hID, so both the descriptor and the image behind it must be the same ones as before.
TEST_F(FilterModule, AnEightBitPageSucceedsAndStaysInHid) {
  ASSERT_EQ(set(1, 1), 0);
  const HIPLIMAGE image = gray_image();
  const ImageDesc desc = descriptor_of(image);
  hold(desc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), desc);
  EXPECT_EQ(static_cast<HIPLIMAGE>(attribute(desc, IMGATTR_MEMIMAGE)), image);
}

TEST_F(FilterModule, NoPageIsAFailure) {
  // Enable has to be on, or process_page would return success before it looked for a page.
  ASSERT_EQ(set(1, 1), 0);
  EXPECT_LT(run(), 0) << "hID 0";
}

TEST_F(FilterModule, TheIniSectionHoldsTheKeysItShould) {
  // The sizes count the closing null: 10 characters and 1 make 11 here, 6 and 1 make 7 for the
  // section name.
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, ptr("filter.ini"), 11), 0);
  ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, ZPM_SET_INI_SECTION, 0, ptr("Filter"), 7), 0);
  const std::string file = ztest::native("C:\\WINDOWS\\filter.ini");
  // A file left by an earlier run could hold keys that this save did not write.
  std::remove(file.c_str());
  ASSERT_EQ(set(1, 1), 0);
  ASSERT_EQ(set(2, 0x24), 0);
  ASSERT_EQ(command(ZPM_CMD_SAVE), 0);
  char keys[2048] = {};
  // With a null key name the call returns the names of all keys in the section, each ended by a
  // null and the list by one more, which is why the loop steps by the length plus 1.
  const DWORD n = GetPrivateProfileStringA("Filter", nullptr, "", keys, sizeof keys, "filter.ini");
  std::set<std::string> written;
  for (const char* k = keys; k < keys + n && *k != 0; k += std::strlen(k) + 1) written.insert(k);
  // Nine of the thirteen rows. The table handle, hID and the two times belong to the running
  // instance and are not saved.
  EXPECT_EQ(written, (std::set<std::string>{"szDescription", "szVersion", "szHelpFile", "dwVersion", "uMaxSettings",
                                            "uActiveDialog", "dwZPMType", "bEnable", "dwfFilterAlgorithm"}));
  // Only the three switches come back from the file.
  for (auto [key, value] : {std::pair{"bEnable", "0"}, std::pair{"dwfFilterAlgorithm", "256"},
                            std::pair{"uActiveDialog", "0"}, std::pair{"dwVersion", "7"},
                            std::pair{"szDescription", "other"}, std::pair{"uMaxSettings", "3"}}) {
    ASSERT_TRUE(WritePrivateProfileStringA("Filter", key, value, "filter.ini"));
  }
  // The file now differs from the instance in three switches and three read-only settings. Loading
  // must take the former, with 256 read as 0x100, and leave the latter as they were.
  ASSERT_EQ(command(ZPM_CMD_LOAD), 0);
  EXPECT_EQ(value_of(kEnable), 0u);
  EXPECT_EQ(value_of(kAlgorithm), 256u);
  EXPECT_EQ(value_of(ZPM_SET_ACTIVE_DIALOG), 0u);
  EXPECT_EQ(value_of(ZPM_SET_VERSION), 0x3001Eu);
  EXPECT_EQ(value_of(ZPM_SET_MAX_SETTINGS), 13u);
  EXPECT_EQ(text_of(ZPM_SET_DESCRIPTION), "Image Filter Zivra Process Module DLL");
}

// ---- With an attribute store ------------------------------------------------

TEST_F(FilterModule, HandingOverAStoreWritesItsDefaults) {
  // A store without a page is enough, because the defaults are written when the store is set and
  // not when a page is processed.
  store_with(0);
  EXPECT_EQ(stored(root_, "Filter.SaveImage"), 0u);
  EXPECT_EQ(stored(root_, "Filter.enable"), 1u);
  EXPECT_EQ(stored(root_, "Filter.capable"), 1u);
  EXPECT_EQ(set(ZPM_SET_ATTRIBUTE_STORE, 0), 0) << "taking the store away writes nothing";
}

TEST_F(FilterModule, TheStoreGetsTheFilteredPage) {
  const Page page = speckled();
  store_with(descriptor_of(page));
  // The value is written to the root store, while read_switches asks the current image store, so
  // this also shows that the root's settings are seen from there.
  ASSERT_EQ(ZAS_SetSettingDword(root_, "Filter.algorithm", "Attribute.Value", 0x20), 0);
  ASSERT_EQ(ZAS_SetSettingDword(root_, "Filter.SaveImage", "Attribute.Value", 1), 0);
  // Taken before the run, so that the new image store can be told from the old one. Each current()
  // here is matched by a ZAS_Release.
  const ZASStore before = current();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u) << "the store owns the page";
  EXPECT_EQ(value_of(kEnable), 1u) << "from the store's defaults";
  EXPECT_EQ(value_of(kAlgorithm), 0x20u);
  const ZASStore bag = current();
  EXPECT_NE(bag, before);
  ipltest::Image peer(cleantest::image_of(page));
  ASSERT_EQ(IPLFilter(peer, 0x20, nullptr), 0);
  EXPECT_EQ(page_of_descriptor(stored_page(bag)), cleantest::page_of(peer));
  EXPECT_EQ(stored(bag, "Filter.time"), value_of(kFilterTime));
  DWORD cached = 0;
  EXPECT_EQ(ZAS_GetSettingDword(bag, "Image", "Attribute.Image_Cached", &cached), 0);
  EXPECT_EQ(cached, 1u);
  ZAS_Release(bag);
  ZAS_Release(before);
}

// The first run finds Filter.enable at 0 and stops after the page was copied into hID. The second
// finds preset_table_mode set, and read_switches writes 1 to the root before it reads
// Filter.enable, so the page is filtered.
TEST_F(FilterModule, PresetTableModeEnablesThroughTheStore) {
  store_with(descriptor_of(speckled()));
  ASSERT_EQ(ZAS_SetSettingDword(root_, "Filter.enable", "Attribute.Value", 0), 0);
  ASSERT_EQ(ZAS_SetSettingDword(root_, "Filter.algorithm", "Attribute.Value", 2), 0);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(value_of(kEnable), 0u);
  ASSERT_NE(value_of(ZPM_SET_IMAGE), 0u) << "disabled, the copy stays in hID";
  const ZASStore bag = current();
  ASSERT_EQ(ZAS_SetSettingDword(bag, "preset_table_mode", "Attribute.Value", 1), 0);
  ZAS_Release(bag);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(stored(root_, "Filter.enable"), 1u);
  EXPECT_EQ(value_of(kEnable), 1u);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u) << "filtered and handed to the store";
}

// With a store, hID holds the module's own copy, so page_not_taken deletes it and sets hID to 0.
// update_store is never reached and the current image store stays the same.
TEST_F(FilterModule, AnEightBitPageIsLeftToTheStore) {
  store_with(descriptor_of(gray_image()));
  ASSERT_EQ(ZAS_SetSettingDword(root_, "Filter.algorithm", "Attribute.Value", 1), 0);
  const ZASStore before = current();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), 0u) << "the module's copy is gone";
  const ZASStore after = current();
  EXPECT_EQ(after, before) << "no new page in the store";
  ZAS_Release(after);
  ZAS_Release(before);
}

// read_store returns 2, which is not a failure, so process_page goes on and it is the cleared
// bEnable that ends the run.
TEST_F(FilterModule, AStoreWithoutAPageLeavesEverything) {
  store_with(0);
  // Switched on first, so that the 0 read afterwards can only come from the run.
  ASSERT_EQ(set(1, 1), 0);
  const ImageDesc desc = descriptor_of(speckled());
  hold(desc);
  const ZASStore before = current();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), desc);
  EXPECT_EQ(value_of(kEnable), 0u);
  EXPECT_EQ(page_of_descriptor(desc), speckled());
  const ZASStore after = current();
  EXPECT_EQ(after, before);
  ZAS_Release(after);
  ZAS_Release(before);
}

TEST_F(FilterModule, APageThatCannotBeCopiedLeavesNothingBehind) {
  // A descriptor of the in-memory filter that never held an image: the copy
  // fails; the descriptor and settings made for it go (the leak check of the
  // sanitizer builds sees them otherwise).
  ImageDesc empty = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &empty, IPL_STG_BY_ID), 0);
  store_with(empty);
  // A page of the test's own is put in hID first, so that a failed copy that still replaced it
  // would be noticed.
  const ImageDesc mine = descriptor_of(speckled());
  hold(mine);
  EXPECT_LT(run(), 0);
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), mine) << "hID is not replaced";
}

// ---- The settings dialog -------------------------------------------------------

class FilterDialog : public FilterModule {
 protected:
  // Scripts are dropped before the shared teardown, so that one whose dialog never opened cannot
  // carry over into another test.
  void TearDown() override {
    zwin::automation::clear_scripts();
    FilterModule::TearDown();
  }
  // The script has to be registered first, because the message returns only when the dialog has
  // closed. The status returned is that of the dialog.
  ZERR open(const std::function<void(HWND)>& script) {
    zwin::automation::on_dialog(script);
    return ZPM_CallProcessProc(module_, ZPM_MSG_DIALOG, 0, 0, 0, 0);
  }
  static HWND control(HWND dialog, int id) {
    HWND c = zwin::automation::find_control(dialog, id);
    EXPECT_NE(c, 0u) << id;
    return c;
  }
};

// Starts from the defaults, Enable off and the first algorithm chosen, and follows the list's
// state through each click.
TEST_F(FilterDialog, EnableSwitchesTheListAndOkWritesTheChoice) {
  namespace ui = zwin::automation;
  EXPECT_EQ(open([&](HWND dialog) {
              EXPECT_EQ(ui::dialog_resource_id(dialog), 1000);
              EXPECT_EQ(ui::text(dialog), "Image Filter Properties");
              const HWND list = control(dialog, 1002);
              EXPECT_EQ(ui::items(list).size(), 9u);
              EXPECT_EQ(ui::items(list)[5], "Smooth, Clean + preserve h&v lines");
              EXPECT_EQ(ui::selections(list), std::vector<int>{0});
              EXPECT_EQ(ui::check(control(dialog, 1001)), 0);
              EXPECT_FALSE(ui::enabled(list)) << "the init callback follows Enable";
              ui::click(control(dialog, 1001));
              EXPECT_TRUE(ui::enabled(list));
              ui::click(control(dialog, 1001));
              EXPECT_FALSE(ui::enabled(list));
              // The third click leaves Enable checked, so the list can be used and OK stores 1.
              ui::click(control(dialog, 1001));
              EXPECT_TRUE(ui::select(list, "Character Smoothing")) << "clicked again: off";
              EXPECT_TRUE(ui::select(list, "Thinning Filter"));
              EXPECT_TRUE(ui::select(list, "Outline"));
              ui::click(control(dialog, IDOK));
            }),
            0);
  // The first entry was switched off again and the second and ninth switched on: 0x002 | 0x100 =
  // 0x102.
  EXPECT_EQ(value_of(kAlgorithm), 0x102u);
  EXPECT_EQ(value_of(kEnable), 1u);
}

// Both controls are changed before Cancel, so that a write would show against the defaults read
// afterwards.
TEST_F(FilterDialog, CancelWritesNothingAndOnlyDialogOneIsShown) {
  namespace ui = zwin::automation;
  EXPECT_EQ(open([&](HWND dialog) {
              ui::click(control(dialog, 1001));
              EXPECT_TRUE(ui::select(control(dialog, 1002), "Outline"));
              ui::click(control(dialog, IDCANCEL));
            }),
            -52);
  EXPECT_EQ(value_of(kAlgorithm), 1u);
  EXPECT_EQ(value_of(kEnable), 0u);
  ASSERT_EQ(set(ZPM_SET_ACTIVE_DIALOG, 0), 0);
  bool shown = false;
  // show_dialog returns before it opens anything, so the script does not run and its flag stays
  // false.
  EXPECT_EQ(open([&](HWND) { shown = true; }), ZERR_NOT_CAPABLE);
  EXPECT_FALSE(shown);
}

}  // namespace
