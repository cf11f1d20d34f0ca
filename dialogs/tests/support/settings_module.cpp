// The test settings module: settings rows a test sets, and a dialog message
// that answers what the test asks for.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "settings_module.h"
#include "zcl/units.h"
#include "zpm310.h"

namespace {

// Create writes this tag into the instance, destroy clears it, and validate compares it, so a call
// before create or after destroy is refused. It has no terminating zero, which is why it is
// handled with memcpy and memcmp rather than string functions.
constexpr char kTag[4] = {'z', 'd', 't', '.'};
constexpr DWORD kNoMessage = 0;
constexpr ZERR kNotCapable = -33;
constexpr DWORD kSourceConfigText = 23;  // what a session hands its software source
constexpr char kVersionText[] = "V1.00.00";  // szVersion

// The private data of one module instance, whose size ZPM_MSG_PRIVATE_SIZE reports to the caller.
// Create writes only the tag and perhaps dialogMaximum, so the counts and texts depend on the
// memory being zero before that. It holds arrays and no pointers, so destroy has nothing to
// release.
struct Instance {
  char tag[4];
  DWORD count;
  ZdtSetting rows[ZDT_MAX_SETTINGS];
  DWORD activeDialog;
  DWORD dialogMaximum;
  ZERR dialogResult;
  DWORD dialogCalls;
  char config[80];  // a software source's configuration
  DWORD resultCount;
  DWORD pages;  // pages processed since the results were set
  DWORD image;  // hID: the page's image, passed on unchanged
  ZdtPageResult results[ZDT_MAX_RESULTS];
};

bool word_type(DWORD type) { return type == 3 || type == 8; }

constexpr DWORD kFunitType = 15;

// A Funit is held within those of its limits given in its own unit.
bool funit_in_range(const ZdtSetting& row, DWORD value) {
  // A Funit packs a unit and a number into one DWORD, so the raw values cannot be compared as
  // integers; both sides are cracked first. A value that cannot be cracked is out of range, while
  // a limit that cannot be cracked, or has another unit, is passed over.
  WORD unit = 0, limit_unit = 0;
  double number = 0, limit = 0;
  if (ZCLFunitCrack(value, &unit, &number) != ZERR_OK) return false;
  if (ZCLFunitCrack(static_cast<DWORD>(row.minimum), &limit_unit, &limit) == ZERR_OK && limit_unit == unit &&
      number < limit) {
    return false;
  }
  return !(ZCLFunitCrack(static_cast<DWORD>(row.maximum), &limit_unit, &limit) == ZERR_OK && limit_unit == unit &&
           number > limit);
}

// The module's own ids: the private set base and a session id's low word
// (at most 0xFFF).
bool own_id(DWORD id) { return id > kZdtSetBase && id <= kZdtSetBase + 0xFFF; }

// Matches the low word only: id 0x6010 gives low 0x10 and finds a row whose id is 0x10080010. With
// duplicate low words the first row wins, and a row whose low word is 0 or above 0xFFF is never
// reached.
ZdtSetting* row_of(Instance& self, DWORD id) {
  if (!own_id(id)) return nullptr;
  const DWORD low = id - kZdtSetBase;
  for (DWORD i = 0; i < self.count; ++i) {
    if ((self.rows[i].id & 0xFFFF) == low) return &self.rows[i];
  }
  return nullptr;
}

// Word types demand exactly two bytes; other types accept a buffer of four bytes or more and fill
// only the first four.
ZERR put_number(DWORD type, LONG number, DWORD_PTR value, DWORD size) {
  if (value == 0) return ZERR_BAD_POINTER;
  if (word_type(type)) {
    if (size != sizeof(WORD)) return ZERR_PARAM_SIZE;
    // Only the low 16 bits survive, so a row value of -1 reads back as 65535.
    const auto word = static_cast<WORD>(number);
    std::memcpy(reinterpret_cast<void*>(value), &word, sizeof word);
    return ZERR_OK;
  }
  if (size < sizeof(DWORD)) return ZERR_PARAM_SIZE;
  std::memcpy(reinterpret_cast<void*>(value), &number, sizeof number);
  return ZERR_OK;
}

// Capability and limits come back in the row's own width, so a word row needs a 2-byte buffer for
// them too. The type at selector -7 goes out as type 4, so it takes a 4-byte buffer whatever the
// row is.
ZERR get_row(const ZdtSetting& row, LONG selector, DWORD_PTR value, DWORD size) {
  switch (selector) {
    case 0:
      if (row.type != 11) return put_number(row.type, row.value, value, size);
      if (size == 0 || value == 0) return ZERR_BAD_POINTER;
      // strncpy adds no terminator when the text fills the buffer, hence the explicit zero after
      // it: with size 4, "abcdef" arrives as "abc".
      std::strncpy(reinterpret_cast<char*>(value), row.text, size - 1);
      reinterpret_cast<char*>(value)[size - 1] = '\0';
      return ZERR_OK;
    case -1: return put_number(row.type, row.capability, value, size);
    case -3: return put_number(row.type, row.minimum, value, size);
    case -4: return put_number(row.type, row.maximum, value, size);
    case -7: return put_number(4, static_cast<LONG>(row.type), value, size);
    default: return ZERR_BAD_INDEX;
  }
}

// For a text row value is a pointer to the string and size is not looked at; for every other row
// value is the number itself and size must match its width exactly. A refused write leaves the row
// as it was.
ZERR set_row(ZdtSetting& row, DWORD_PTR value, DWORD size) {
  if (row.type == 11) {
    if (value == 0) return ZERR_BAD_POINTER;
    std::strncpy(row.text, reinterpret_cast<const char*>(value), sizeof row.text - 1);
    return ZERR_OK;
  }
  if (word_type(row.type) ? size != sizeof(WORD) : size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
  // Going through WORD makes a word number unsigned, so 0xFFFF is checked against the limits as
  // 65535, not -1. A 32-bit row keeps its sign.
  const LONG number = word_type(row.type) ? static_cast<LONG>(static_cast<WORD>(value)) : static_cast<LONG>(value);
  if (row.type == kFunitType) {
    if (!funit_in_range(row, static_cast<DWORD>(value))) return ZERR_BAD_VALUE;
    row.value = number;
    return ZERR_OK;
  }
  if (number < row.minimum || number > row.maximum) return ZERR_BAD_VALUE;
  row.value = number;
  return ZERR_OK;
}

// The current page's scripted result of a setting at a selector.
const ZdtPageResult* result_of(const Instance& self, const ZdtSetting& row, LONG index) {
  // Capability, limits and type have negative selectors and so come from the row even while a page
  // has results.
  if (index < 0) return nullptr;
  for (DWORD i = 0; i < self.resultCount; ++i) {
    const ZdtPageResult& r = self.results[i];
    // pages is 0 until the first process command, so a result for page 1 answers from that command
    // until the next one. If two results match, the earlier one wins.
    if (r.page == self.pages && (r.id & 0xFFFF) == (row.id & 0xFFFF) && r.index == index) return &r;
  }
  return nullptr;
}

// Works on a copy, so the row's own value is back once the page has passed. Selector 0 is used
// whatever r.index is, which gives a result at index 2 the same width and text rules as a plain
// read.
ZERR get_result(const ZdtSetting& row, const ZdtPageResult& r, DWORD_PTR value, DWORD size) {
  ZdtSetting shown = row;
  shown.value = r.value;
  std::memcpy(shown.text, r.text, sizeof shown.text);
  shown.text[sizeof shown.text - 1] = '\0';
  return get_row(shown, 0, value, size);
}

// The fixed ids are tried first, then a scripted result, then the row. The row is looked up before
// the result because it supplies the type, so a result for a setting without a row is not seen.
ZERR get(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case ZPM_SET_DESCRIPTION:
    case ZPM_SET_VERSION_TEXT:
      if (value == 0 || size == 0) return ZERR_BAD_POINTER;
      std::strncpy(reinterpret_cast<char*>(value), id == ZPM_SET_DESCRIPTION ? ZDT_DESCRIPTION : kVersionText,
                   size - 1);
      reinterpret_cast<char*>(value)[size - 1] = '\0';
      return ZERR_OK;
    case ZPM_SET_ACTIVE_DIALOG:
      return put_number(4, static_cast<LONG>(index == -4 ? self.dialogMaximum : index == 0 ? self.activeDialog : 0),
                        value, size);
    case kSourceConfigText:
      if (value == 0 || size == 0) return ZERR_BAD_POINTER;
      std::strncpy(reinterpret_cast<char*>(value), self.config, size - 1);
      reinterpret_cast<char*>(value)[size - 1] = '\0';
      return ZERR_OK;
    case ZDT_GET_DIALOG_CALLS: return put_number(4, static_cast<LONG>(self.dialogCalls), value, size);
    case ZDT_GET_ACTIVE_DIALOG: return put_number(4, static_cast<LONG>(self.activeDialog), value, size);
    case ZDT_GET_PAGES: return put_number(4, static_cast<LONG>(self.pages), value, size);
    case ZPM_SET_IMAGE: return put_number(4, static_cast<LONG>(self.image), value, size);
    default: break;
  }
  if (ZdtSetting* row = row_of(self, id)) {
    if (const ZdtPageResult* r = result_of(self, *row, index)) return get_result(*row, *r, value, size);
    return get_row(*row, index, value, size);
  }
  // An id in the module's own range without a row is refused here; only ids outside that range go
  // on to the default procedure.
  if (own_id(id)) return ZERR_BAD_ID;
  return ZPM_DefProcessProc(&self, ZPM_MSG_GET, id, index, value, size);
}

ZERR set(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case ZDT_SET_ROWS: {
      // The division drops a partial row at the end, and more than 64 rows are cut to 64. A size
      // of 0 empties the table, and only then may value be null.
      const DWORD count = std::min<DWORD>(size / sizeof(ZdtSetting), ZDT_MAX_SETTINGS);
      if (count != 0 && value == 0) return ZERR_BAD_POINTER;
      if (count != 0) std::memcpy(self.rows, reinterpret_cast<const void*>(value), count * sizeof(ZdtSetting));
      self.count = count;
      return ZERR_OK;
    }
    case ZDT_SET_PAGE_RESULTS: {
      const DWORD count = std::min<DWORD>(size / sizeof(ZdtPageResult), ZDT_MAX_RESULTS);
      if (count != 0 && value == 0) return ZERR_BAD_POINTER;
      if (count != 0) std::memcpy(self.results, reinterpret_cast<const void*>(value), count * sizeof(ZdtPageResult));
      self.resultCount = count;
      // Restarting the count makes page 1 of the new results the next page processed.
      self.pages = 0;
      return ZERR_OK;
    }
    case kSourceConfigText:
      if (value == 0 || size == 0) return ZERR_BAD_POINTER;
      // Clearing first guarantees the terminator: with size 80 at most 79 characters are copied.
      // The test for size 0 above keeps the subtraction from wrapping round.
      std::memset(self.config, 0, sizeof self.config);
      std::strncpy(self.config, reinterpret_cast<const char*>(value), std::min<size_t>(size, sizeof self.config) - 1);
      return ZERR_OK;
    case ZPM_SET_IMAGE: self.image = static_cast<DWORD>(value); return ZERR_OK;
    case ZDT_SET_DIALOG_MAX: self.dialogMaximum = static_cast<DWORD>(value); return ZERR_OK;
    case ZDT_SET_DIALOG_RESULT: self.dialogResult = static_cast<ZERR>(value); return ZERR_OK;
    case ZPM_SET_ACTIVE_DIALOG:
      // With a maximum of 0 only 0 can be set, so the dialog message stays refused. A test
      // therefore raises the maximum first, then sets the active dialog.
      if (value > self.dialogMaximum) return kNotCapable;
      self.activeDialog = static_cast<DWORD>(value);
      return ZERR_OK;
    default: break;
  }
  if (ZdtSetting* row = row_of(self, id)) return set_row(*row, value, size);
  if (own_id(id)) return ZERR_BAD_ID;
  return ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size);
}

// The default procedure judges the pointer first, with a message that asks for nothing; the tag is
// read only after it has accepted the instance.
Instance* validate(void* instance) {
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  auto* self = static_cast<Instance*>(instance);
  return std::memcmp(self->tag, kTag, sizeof kTag) == 0 ? self : nullptr;
}

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  // Size and create are handled ahead of validate because the tag is not there yet at that point.
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) {
    auto* self = static_cast<Instance*>(instance);
    std::memcpy(self->tag, kTag, sizeof kTag);
    // An instance that a caller makes itself (a source's properties dialog)
    // cannot be told its dialog beforehand: ZDT_DIALOG_MAXIMUM gives it.
    if (const char* most = std::getenv("ZDT_DIALOG_MAXIMUM")) self->dialogMaximum = std::strtoul(most, nullptr, 10);
    // own_id and row_of count on this base for the ids they receive. The status of this call is
    // the result of create.
    return ZPM_DefProcessProc(instance, ZPM_MSG_SET, ZPM_SET_PRIVATE_SET_BASE, 0, kZdtSetBase, sizeof(DWORD));
  }
  Instance* self = validate(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      std::memset(self->tag, 0, sizeof self->tag);
      return ZERR_OK;
    case ZPM_MSG_GET: return get(*self, id, index, value, size);
    case ZPM_MSG_SET: return set(*self, id, index, value, size);
    case ZPM_MSG_DIALOG:
      // A refused dialog is not counted, so dialogCalls tells how often a dialog would really have
      // run.
      if (self->activeDialog == 0) return kNotCapable;
      ++self->dialogCalls;
      // What the user typed into a software source's dialog.
      if (const char* config = std::getenv("ZDT_DIALOG_CONFIG")) {
        // The text is stored whatever dialogResult is, so it changes even when the scripted answer
        // is a failure.
        std::strncpy(self->config, config, sizeof self->config - 1);
      }
      return self->dialogResult;
    case ZPM_MSG_COMMAND:
      // Its settings live only in memory: defaults, save and load do nothing.
      if (id == ZPM_CMD_DEFAULTS || id == ZPM_CMD_SAVE || id == ZPM_CMD_LOAD) return ZERR_OK;
      // Each page processed brings its scripted results; the page itself
      // passes on unchanged.
      if (id == ZPM_CMD_PROCESS) {
        ++self->pages;
        return ZERR_OK;
      }
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
    default:
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
  }
}
