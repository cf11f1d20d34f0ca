// The settings table against the fixture made from its description: every
// entry's id, name, type, flags, group, limits, capability and default, in
// the order the entries are added; then the sets that the table refuses or
// takes, and the group that opens only with a finished open.

#include <cstring>
#include <map>

#include "trn_fixture.h"

namespace {

using namespace trntest;

// What the table should report for one type text: the type code, the width of an element in bytes
// and the number of elements.
struct TypeOf {
  DWORD type, width, count;
};

// A string counts as one element as wide as its buffer, so "string 32" gives width 32 and count 1.
// Other texts must match the list exactly; at() throws on an unknown one, so a new type in the
// fixture cannot slip through.
TypeOf type_of(const std::string& text) {
  if (text.rfind("string ", 0) == 0) return {ZCLSET_STRING, static_cast<DWORD>(std::stoul(text.substr(7))), 1};
  const std::map<std::string, TypeOf> types = {
      {"int", {ZCLSET_INT, 4, 1}},          {"unsigned", {ZCLSET_UINT, 4, 1}},
      {"word", {ZCLSET_WORD, 2, 1}},        {"dword", {ZCLSET_DWORD, 4, 1}},
      {"boolean", {ZCLSET_BOOL, 4, 1}},     {"signed long", {ZCLSET_LONG, 4, 1}},
      {"flag set", {ZCLSET_FLAGS, 4, 1}},   {"16-bit flag set", {ZCLSET_FLAGS16, 2, 1}},
      {"flag set x2", {ZCLSET_FLAGS, 4, 2}},
  };
  return types.at(text);
}

// Base 0 takes decimal and 0x numbers alike, and the conversion stops at the first character that
// does not fit, so text after a number does no harm.
LONG number(const std::string& text) { return static_cast<LONG>(std::stol(text, nullptr, 0)); }

// `which` selects a property of the entry in place of an element index. The 1 after the width
// reads past the group mask, so entries of group 1 answer too. The odd start value keeps an
// unwritten result from passing as 0.
DWORD property(ZCLSETTable table, const void* object, DWORD id, LONG which) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(ZCLSETGet(table, object, id, which, 4, 1, 0, &value, nullptr), ZERR_OK) << std::hex << id << " " << which;
  return value;
}

// The range "a..b" at the start of a limits cell.
void limits_of(const std::string& text, LONG* low, LONG* high) {
  // The range starts after the last space before the dots. Without such a space rfind gives npos,
  // and npos + 1 wraps to 0, the start of the cell. "-3..3" gives -3 and 3.
  const std::string range = text.substr(text.rfind(' ', text.find("..")) + 1);
  *low = number(range.substr(0, range.find("..")));
  *high = number(range.substr(range.find("..") + 2));
}

// The table and its defaults alone (TrnInitState's start values come after).
struct DefaultsOnly {
  DefaultsOnly() {
    // EXPECT is used because a fatal assertion cannot return from a constructor. The table must be
    // built before its defaults can be written into the instance.
    EXPECT_EQ(trn::build_settings(self), ZERR_OK);
    EXPECT_EQ(ZCLSETTableInitialize(self.hTable, &self), ZERR_OK);
  }
  ~DefaultsOnly() { ZCLSETTableDestroy(self.hTable); }
  trn::TrnInstance self{};
  trn::TrnInstance& operator*() { return self; }
  trn::TrnInstance* operator->() { return &self; }
};

TEST(TrnSettings, EveryEntryAsItsDescriptionGivesIt) {
  DefaultsOnly m;
  const ZCLSETTable table = m->hTable;
  const auto rows = fixture_rows("settings.tsv");
  // The count guards against a shortened fixture, whose missing rows would otherwise go untested.
  // It must change together with uMaxSettings when an entry is added.
  ASSERT_EQ(rows.size(), 109u);
  for (const auto& row : rows) {
    const DWORD id = static_cast<DWORD>(number(row[0]));
    SCOPED_TRACE(row[1]);
    char name[64] = {};
    ASSERT_EQ(ZCLSETGet(table, &*m, id, ZCLSET_IDX_NAME, sizeof name, 1, 0, name, nullptr), ZERR_OK);
    EXPECT_STREQ(name, row[1].c_str());
    const TypeOf type = type_of(row[2]);
    EXPECT_EQ(property(table, &*m, id, ZCLSET_IDX_TYPE), type.type);
    EXPECT_EQ(property(table, &*m, id, ZCLSET_IDX_ELEMSIZE), type.width);
    EXPECT_EQ(property(table, &*m, id, ZCLSET_IDX_COUNT), type.count);
    EXPECT_EQ(property(table, &*m, id, ZCLSET_IDX_FLAGS), static_cast<DWORD>(number(row[3])));
    // Group 1 is refused under the mask of an instance whose open has not finished.
    DWORD scratch[64] = {};
    // The 0 after the size leaves the group mask in force, unlike the other reads here. The table
    // itself answers -130; through MemoryInstance the same refusal is seen as kNotReserved.
    const ZERR before = ZCLSETGet(table, &*m, id, 0, sizeof scratch, 0, 0, scratch, nullptr);
    EXPECT_EQ(before, row[4] == "1" ? -130 : ZERR_OK);
    const std::string& limits = row[5];
    if (!limits.empty()) {
      LONG low = 0, high = 0;
      limits_of(limits, &low, &high);
      EXPECT_EQ(static_cast<LONG>(property(table, &*m, id, ZCLSET_IDX_MIN)), low);
      EXPECT_EQ(static_cast<LONG>(property(table, &*m, id, ZCLSET_IDX_MAX)), high);
    }
    const std::string& cap = row[6];
    if (!cap.empty()) {
      // The number is the last word of the cell; a cell holding just a number works too, by the
      // same wrap to 0 as in limits_of.
      EXPECT_EQ(property(table, &*m, id, ZCLSET_IDX_CAP), static_cast<DWORD>(number(cap.substr(cap.rfind(' ') + 1))));
    }
    const std::string& value = row[7];
    // Entries with this flag are left out of the table's initialisation, so there is no default to
    // compare.
    if ((property(table, &*m, id, ZCLSET_IDX_FLAGS) & ZCLSET_F_NOINIT) != 0) continue;
    if (type.type == ZCLSET_STRING) {
      char text[256] = {};
      ASSERT_EQ(ZCLSETGet(table, &*m, id, 0, sizeof text, 1, 0, text, nullptr), ZERR_OK);
      // The fixture writes a string default in quotes, which are cut off here, and the word empty
      // for an empty one.
      EXPECT_EQ(std::string(text), value == "empty" ? "" : value.substr(1, value.size() - 2));
    } else {
      // An entry with two elements has one default in the fixture, and each element must hold it.
      for (DWORD element = 0; element < type.count; ++element) {
        LONG v = 0;
        ASSERT_EQ(ZCLSETGet(table, &*m, id, static_cast<LONG>(element), 4, 1, 0, &v, nullptr), ZERR_OK);
        EXPECT_EQ(v, number(value)) << element;
      }
    }
  }
}

// The detected brightness and contrast share their limit words with the
// set values: a probe that narrows one narrows the other.
TEST(TrnSettings, TheCountAndTheStartValues) {
  // MemoryInstance also runs the start-up initialisation, so these are the values after it, not
  // the table's defaults alone.
  MemoryInstance m;
  EXPECT_EQ(m->uMaxSettings, 109u);
  EXPECT_STREQ(m->szMakeToken, "Fujitsu");
  EXPECT_STREQ(m->szModelToken, "3093E");
  EXPECT_EQ(m->nScanMode, 0x0303);
  EXPECT_EQ(m->nCompressMode, 0x0302);
  EXPECT_EQ(m->dwCompressPiece, 0x4000u);
  EXPECT_EQ(m->wPostScan, 20);
  EXPECT_EQ(m->nWrenSkewRaw, 0x8000);
  EXPECT_TRUE(m->bDetectedStale);
  EXPECT_TRUE(m->bWrenAngleUseDegrees);
  EXPECT_EQ(m->lastRotateAngle[0], 1u);
  EXPECT_EQ(m->board.number, -1);
}

TEST(TrnSettings, TheDetectedPairSharesItsLimitWords) {
  MemoryInstance m;
  // The limits are narrowed after the table was built, so the table must look them up at each set.
  // With 10..20 in place, 30 is refused through both ids while 15 is taken.
  m->limWrenBrightness = {10, 20};
  EXPECT_EQ(m.set(0x815, 30), -26);
  EXPECT_EQ(m.set(0x80C, 30), -26);
  EXPECT_EQ(m.set(0x815, 15), ZERR_OK);
  m->limWrenContrast = {0, 5};
  EXPECT_EQ(m.set(0x816, 6), -26);
}

TEST(TrnSettings, SetsTheTableRefusesOrTakes) {
  MemoryInstance m;
  EXPECT_EQ(m.set(0xA, 7), -26) << "uPreScan beyond 6";
  EXPECT_EQ(m.set(0x9, 100), ZERR_OK) << "uScanTimeout has no range test";
  EXPECT_EQ(m->uScanTimeout, 100u);
  EXPECT_EQ(m.set(0x801, 1), -33) << "bWrenEnable without the hardware";
  EXPECT_EQ(m.set(0x1A, reinterpret_cast<DWORD_PTR>("x"), 2), -11) << "szDevDescrip is read-only";
  // Negative values travel as DWORD, so -3 arrives as 0xFFFFFFFD and must be compared as signed.
  // Both ends of the range are accepted, and one step beyond either is refused.
  for (LONG v : {-3, 3}) EXPECT_EQ(m.set(0x809, static_cast<DWORD>(v)), ZERR_OK) << v;
  EXPECT_EQ(m->dwWrenMidtone, 3);
  for (LONG v : {-4, 4}) EXPECT_EQ(m.set(0x809, static_cast<DWORD>(v)), -26) << v;
  EXPECT_EQ(m->dwfScanRotateAngle[0], 1u);
  EXPECT_EQ(m->dwfScanRotateAngle[1], 1u);
  EXPECT_EQ(m->bScanFrontSide, TRUE);
}

// Group 1 opens with a finished open (bScannerKnown): before it, -112.
TEST(TrnSettings, TheScannersSettingsWaitForTheOpen) {
  MemoryInstance m;
  DWORD dpi = 0;
  EXPECT_EQ(m.get(trn::kDpi, &dpi), trn::kNotReserved);
  EXPECT_EQ(m.set(trn::kDpi, 8), trn::kNotReserved);
  // This flag alone opens the group; no scanner or board is needed for the same calls to succeed.
  m->bScannerKnown = TRUE;
  EXPECT_EQ(m.get(trn::kDpi, &dpi), ZERR_OK);
  EXPECT_EQ(dpi, 8u);
  // The source takes a single bit: 3 has two and is refused, while 1 is accepted.
  EXPECT_EQ(m.set(trn::kSource, 3), -33) << "two bits where one must be set";
  EXPECT_EQ(m.set(trn::kSource, 1), ZERR_OK);
}

}  // namespace
