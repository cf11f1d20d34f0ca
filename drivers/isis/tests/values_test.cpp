// The value classes, the parameter record and the table, without a module.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "param.h"
#include "zvr_params.h"

namespace {

using namespace zvrscan;

// Exercises the value classes, Param and ZvrParams directly, with no module or driver behind them.
// Values are the base: a choice list holds several of them, a Param holds a current value with its
// saved copy, default and choices, and the table finds Params by tag. The tests fix the
// conventions the layers share, such as negative indexes, tag 0 for the whole table and -4502 for
// an unknown tag.
TEST(IsisValues, ChoiceListsAndSingleValues) {
  ZChoiceArray empty;
  EXPECT_EQ(empty.at(-2), nullptr);
  EXPECT_EQ(empty.at(-1), nullptr);
  ZChoiceArray one;
  one.add(std::make_unique<ZLongValue>(7));
  // With one element, -1 and -2 both lead to it; other indexes outside the list give null.
  EXPECT_EQ(one.at(-1), one.at(0));
  EXPECT_EQ(one.at(-2), one.at(0));
  EXPECT_EQ(one.at(1), nullptr);
  EXPECT_EQ(one.at(-3), nullptr);
  one.remove(5);  // outside: nothing
  EXPECT_EQ(one.count(), 1);
  ZLongValue single(3);
  EXPECT_EQ(single.count(), 1);
  // A single value acts as a list of one, so callers can treat it and a ZChoiceArray alike.
  for (int index : {0, -1, -2}) EXPECT_EQ(single.at(index), &single) << index;
  EXPECT_EQ(single.at(1), nullptr);
  EXPECT_EQ(single.flags(), 0x40000u);
  EXPECT_EQ(one.flags(), 0x40000u);
  std::unique_ptr<ZValue> made[] = {std::make_unique<ZLongValue>(1), std::make_unique<ZLongValue>(4)};
  ZChoiceArray two(made, 2);
  ASSERT_EQ(two.count(), 2);
  // Index -2 is the last element, the 4 of 1 and 4.
  EXPECT_EQ(static_cast<ZLongValue*>(two.at(-2))->get(), 4);
  two.remove(0);
  // Removing the first element moves the 4 down to its place.
  EXPECT_EQ(static_cast<ZLongValue*>(two.at(-1))->get(), 4);
}

TEST(IsisValues, Strings) {
  ZStringValue none(nullptr);
  // A null text has length 0, whereas "None" counts its terminator and has 5.
  EXPECT_EQ(none.length(), 0);
  EXPECT_STREQ(none.text(), "");
  ZStringValue word("None");
  EXPECT_EQ(word.length(), 5);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(word.copy(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 3), "Nox");  // no terminator when the text fills the size
  // Size 0 means no limit: the text is copied with its terminator, five bytes.
  EXPECT_EQ(word.copy(buffer, 0), 5);
  EXPECT_STREQ(buffer, "None");
}

struct NumberCase {
  const char* text;
  LONG value;
};

TEST(IsisValues, NumbersParseAsCDoes) {
  // The prefix picks the base: 0x12C is 256 + 44 and octal 0454 is 256 + 40 + 4, both 300. Parsing
  // stops at the first character that does not fit, so "12abc" gives 12.
  const NumberCase cases[] = {{"300", 300}, {"0x12C", 300}, {"0454", 300}, {"  -12", -12},
                              {"+5", 5},    {"abc", 0},     {"", 0},       {"12abc", 12}};
  for (const NumberCase& c : cases) {
    ZLongValue l;
    l.parse(c.text);
    EXPECT_EQ(l.get(), c.value) << c.text;
    // Starts with denominator 7 to show that parse() sets it to 1 and does not just leave it.
    ZRationalValue r(5, 7);
    r.parse(c.text);
    EXPECT_EQ(r.numerator(), c.value) << c.text;
    EXPECT_EQ(r.denominator(), 1) << c.text;
  }
}

TEST(IsisValues, Rationals) {
  ZRationalValue dpi(300, 1);
  EXPECT_EQ(dpi.integer(), 300);
  EXPECT_STREQ(dpi.text(), "300");
  ZRationalValue third(-7, 2);
  EXPECT_EQ(third.integer(), -3);  // toward zero
  // A denominator of 0 is refused and integer() never divides by it.
  EXPECT_FALSE(third.set(5, 0));
  EXPECT_EQ(third.numerator(), -7);
  EXPECT_EQ(third.denominator(), 2);
  // The quotient, 2147483648, does not fit in 32 bits, so integer() has to handle this pair apart
  // from the plain division; the result stays INT32_MIN.
  ZRationalValue lowest(INT32_MIN, -1);
  EXPECT_EQ(lowest.integer(), INT32_MIN);
  // Each value keeps its own text.
  ZLongValue a(1), b(2);
  // Both pointers are taken before either is read: with a buffer shared between values, `ta` would
  // read "2".
  const char* ta = a.text();
  const char* tb = b.text();
  EXPECT_STREQ(ta, "1");
  EXPECT_STREQ(tb, "2");
  ZRationalValue r1(10, 1), r2(20, 1);
  const char* t1 = r1.text();
  r2.text();
  EXPECT_STREQ(t1, "10");
}

TEST(IsisValues, ParamCopies) {
  Param p(std::make_unique<ZLongValue>(5));
  // The copy is independent of the current value, so the 9 set next does not reach it.
  p.save();
  static_cast<ZLongValue*>(p.current())->set(9);
  p.restore();
  EXPECT_EQ(static_cast<ZLongValue*>(p.current())->get(), 5);
  // Once the copy is dropped, restore() has nothing to bring back and the 11 stays.
  p.dropSaved();
  static_cast<ZLongValue*>(p.current())->set(11);
  p.restore();
  EXPECT_EQ(static_cast<ZLongValue*>(p.current())->get(), 11);
  // Without a default, reset changes nothing; with one it comes back.
  p.reset();
  EXPECT_EQ(static_cast<ZLongValue*>(p.current())->get(), 11);
  // Keeps the current 11 as the default, which reset() then puts back over the 1.
  p.keepAsDefault();
  static_cast<ZLongValue*>(p.current())->set(1);
  p.reset();
  EXPECT_EQ(static_cast<ZLongValue*>(p.current())->get(), 11);
  // Without choices, the choice list is the current value alone.
  EXPECT_EQ(p.choices(), p.current());
  auto list = std::make_unique<ZChoiceArray>();
  list->add(std::make_unique<ZLongValue>(1));
  list->add(std::make_unique<ZLongValue>(4));
  p.setChoices(std::move(list));
  EXPECT_EQ(p.choices()->count(), 2);
  // Falls back to the current value as the list.
  p.dropChoices();
  EXPECT_EQ(p.choices(), p.current());
}

TEST(IsisValues, TheTable) {
  ZvrParams table;
  table.insert(300, std::make_unique<Param>(std::make_unique<ZLongValue>(1)));
  table.insert(300, std::make_unique<Param>(std::make_unique<ZLongValue>(2)));  // the first stays
  table.insert(100, std::make_unique<Param>(std::make_unique<ZStringValue>("a")));
  EXPECT_EQ(table.count(), 2);
  EXPECT_EQ(static_cast<ZLongValue*>(table.find(300)->current())->get(), 1);
  // Keys are kept in ascending order, whatever the order of insertion.
  EXPECT_EQ(table.keyAt(0), 100);
  EXPECT_EQ(table.keyAt(1), 300);
  // Past the end the key is 0, which is no parameter's tag, since 0 addresses the whole table.
  EXPECT_EQ(table.keyAt(2), 0);
  set_parameters_changed(false);
  EXPECT_EQ(table.restore(555), -4502);
  // A restore that finds no such tag must not mark the parameters as changed.
  EXPECT_FALSE(parameters_changed());
  EXPECT_EQ(table.save(0), 0);
  EXPECT_EQ(table.restore(0), 0);
  // Restoring raises the flag even though the values are the same as when they were saved.
  EXPECT_TRUE(parameters_changed());
  EXPECT_EQ(table.reset(555), -4502);
  EXPECT_EQ(table.dropSaved(555), -4502);
  EXPECT_EQ(table.keepAsDefault(555), -4502);
  table.remove(100);
  EXPECT_EQ(table.count(), 1);
  // Tag 0 empties the table.
  table.remove(0);
  EXPECT_EQ(table.count(), 0);
}

}  // namespace
