// The form recognition test module: the template list and recognition
// settings of group 0x100D, and scripted results per page.

#include "form_recognition.h"

#include <algorithm>
#include <cstring>

#include "zpm310.h"

namespace {

// Marks an instance as this module's own: written at creation, compared by validate() and wiped
// when the instance is destroyed.
constexpr char kTag[4] = {'z', 't', 'f', '.'};
constexpr char kDescription[] = "Form Recognition Zivra Process Module DLL";
constexpr char kVersionText[] = "V1.00.00";
constexpr DWORD kNoMessage = 0;
constexpr DWORD kLearnCommand = 51;
constexpr DWORD kTextSize = 256;

// The low words of the module's settings.
enum Low : DWORD {
  // These are offsets from kZtfSetBase, which get() and set() subtract first: id 0x6012 arrives as
  // 0x12, kCandidates.
  kEnable = 0x01,
  kQuality = 0x02,
  kScaleCompensate = 0x04,
  kHorzRegister = 0x05,
  kListCount = 0x06,
  kListMod = 0x07,
  kFileName = 0x08,
  kPageNumber = 0x09,
  kCandidates = 0x12,
  kResultIndex = 0x14,
  // The five results from here to kVertError must stay consecutive, since per_template() tests
  // them as one range.
  kConfidence = 0x15,
  kHorzOffset = 0x16,
  kVertOffset = 0x17,
  kHorzError = 0x18,
  kVertError = 0x19,
  kExecute = 0x1A,
  kEnableBack = 0x1D,
  kSectionName = 0x1E,
  kTemplateTag = 0x1F,
};

// Fixed arrays without pointers, so that the list can be shifted with memmove and an entry emptied
// with memset.
struct Template {
  char file[kTextSize];
  DWORD page;
  char section[kTextSize];
  char tag[kTextSize];
};

// All the state of one module instance. It lives in memory of the size that ZPM_MSG_PRIVATE_SIZE
// reports and is never constructed, so it has to remain plain data.
struct Instance {
  char tag[4];
  LONG capable;
  LONG backCapable;
  ZERR capFailure;
  DWORD enable, enableBack, quality, scaleCompensate, horzRegister, candidates;
  DWORD count;
  // Entries 0 to count - 1 are in use; what lies behind them may be left over from removed
  // templates.
  Template templates[ZTF_MAX_TEMPLATES];
  ZtfPageResult results;
  ZtfPageResult script[ZTF_MAX_SCRIPT];
  DWORD scriptCount;
  DWORD learned;
  // Pages processed since creation or since the last script was set; it also picks the next script
  // entry.
  DWORD pages;
};

// Writes a number in the width the caller asks for. A WORD takes the low 16 bits, so 0x12345
// arrives as 0x2345; from four bytes up a DWORD is written, and other sizes are refused.
ZERR put_word(DWORD number, DWORD_PTR value, DWORD size) {
  if (value == 0) return ZERR_BAD_POINTER;
  if (size == sizeof(WORD)) {
    const auto word = static_cast<WORD>(number);
    std::memcpy(reinterpret_cast<void*>(value), &word, sizeof word);
    return ZERR_OK;
  }
  if (size < sizeof(DWORD)) return ZERR_PARAM_SIZE;
  std::memcpy(reinterpret_cast<void*>(value), &number, sizeof number);
  return ZERR_OK;
}

// Fills exactly size bytes: longer text is cut, shorter text padded with zeros, and the last byte
// is a zero. With size 4, "Form" arrives as "For".
ZERR put_text(const char* text, DWORD_PTR value, DWORD size) {
  if (value == 0 || size == 0) return ZERR_BAD_POINTER;
  std::strncpy(reinterpret_cast<char*>(value), text, size - 1);
  reinterpret_cast<char*>(value)[size - 1] = '\0';
  return ZERR_OK;
}

ZERR take_text(char (&target)[kTextSize], DWORD_PTR value, DWORD size) {
  if (value == 0 || size == 0) return ZERR_BAD_POINTER;
  std::memset(target, 0, sizeof target);
  const auto* text = reinterpret_cast<const char*>(value);
  // The caller's text may lack a terminator, so size bounds the reading. At most 255 characters
  // are copied into the cleared target, which leaves its final zero in place.
  std::strncpy(target, text, std::min<size_t>(strnlen(text, size), sizeof target - 1));
  return ZERR_OK;
}

// Returns the field's address so that reading and writing share one mapping; null means the
// setting is not a plain stored word.
DWORD* flag_of(Instance& self, DWORD low) {
  switch (low) {
    case kEnable: return &self.enable;
    case kQuality: return &self.quality;
    case kScaleCompensate: return &self.scaleCompensate;
    case kHorzRegister: return &self.horzRegister;
    case kCandidates: return &self.candidates;
    case kEnableBack: return &self.enableBack;
    default: return nullptr;
  }
}

// True for the settings whose index is a 0-based template; most others accept index 0 alone.
bool per_template(DWORD low) {
  return low == kFileName || low == kPageNumber || low == kSectionName || low == kTemplateTag ||
         (low >= kConfidence && low <= kVertError);
}

// get_template() has already checked t against the list. Signed offsets keep their bit pattern: -5
// becomes 0xFFFFFFFB, or 0xFFFB as a WORD, and reads as -5 in either width. The default case is
// kVertError, the one result left.
ZERR get_result(const Instance& self, DWORD low, DWORD t, DWORD_PTR value, DWORD size) {
  const ZtfPageResult& r = self.results;
  switch (low) {
    case kConfidence: return put_word(r.confidence[t], value, size);
    case kHorzOffset: return put_word(static_cast<DWORD>(r.horz[t]), value, size);
    case kVertOffset: return put_word(static_cast<DWORD>(r.vert[t]), value, size);
    case kHorzError: return put_word(static_cast<DWORD>(r.horzErr[t]), value, size);
    default: return put_word(static_cast<DWORD>(r.vertErr[t]), value, size);
  }
}

ZERR get_template(Instance& self, DWORD low, LONG index, DWORD_PTR value, DWORD size) {
  if (index < 0 || static_cast<DWORD>(index) >= self.count) return ZERR_BAD_INDEX;
  Template& t = self.templates[index];
  switch (low) {
    case kFileName: return put_text(t.file, value, size);
    case kPageNumber: return put_word(t.page, value, size);
    case kSectionName:
    case kTemplateTag: {
      // The caller gets the address of the module's own text and not a copy, so the buffer must
      // hold a pointer. Inserting or removing templates later changes what that address shows.
      if (value == 0 || size < sizeof(const char*)) return ZERR_PARAM_SIZE;
      const char* text = low == kSectionName ? t.section : t.tag;
      std::memcpy(reinterpret_cast<void*>(value), &text, sizeof text);
      return ZERR_OK;
    }
    default: return get_result(self, low, static_cast<DWORD>(index), value, size);
  }
}

ZERR set_template(Instance& self, DWORD low, LONG index, DWORD_PTR value, DWORD size) {
  if (index < 0 || static_cast<DWORD>(index) >= self.count) return ZERR_BAD_INDEX;
  Template& t = self.templates[index];
  switch (low) {
    case kFileName: return take_text(t.file, value, size);
    case kSectionName: return take_text(t.section, value, size);
    case kTemplateTag: return take_text(t.tag, value, size);
    case kPageNumber:
      // The value is the page number itself here, not an address, and size tells how much of it
      // counts.
      if (size != sizeof(WORD) && size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
      t.page = size == sizeof(WORD) ? static_cast<WORD>(value) : static_cast<DWORD>(value);
      return ZERR_OK;
    default: return ZERR_BAD_ID;  // the results are the module's own
  }
}

// Removing template n (1-based) moves those behind it down.
ZERR remove_template(Instance& self, LONG n) {
  if (n < 1 || static_cast<DWORD>(n) > self.count) return ZERR_BAD_INDEX;
  // Removing template 2 of 5 moves the three entries from slot 2 down to slot 1; for the last
  // template nothing is moved.
  std::memmove(&self.templates[n - 1], &self.templates[n], (self.count - n) * sizeof(Template));
  --self.count;
  return ZERR_OK;
}

ZERR insert_template(Instance& self, LONG n) {
  // n may be count + 1, which appends. The check for a full list keeps the shift below inside the
  // array.
  if (n < 1 || static_cast<DWORD>(n) > self.count + 1 || self.count >= ZTF_MAX_TEMPLATES) return ZERR_BAD_INDEX;
  std::memmove(&self.templates[n], &self.templates[n - 1], (self.count - n + 1) * sizeof(Template));
  // After the shift this slot still holds the old template's data, so it is emptied.
  std::memset(&self.templates[n - 1], 0, sizeof(Template));
  ++self.count;
  return ZERR_OK;
}

ZERR get_own(Instance& self, DWORD low, LONG index, DWORD_PTR value, DWORD size) {
  // Index -1 asks for the capability and is answered before the setting is looked at. The back
  // side has its own value, and a scripted failure takes precedence over both.
  if (index == -1) {
    if (self.capFailure != 0) return self.capFailure;
    return put_word(static_cast<DWORD>(low == kEnableBack ? self.backCapable : self.capable), value, size);
  }
  if (low == kListCount) return put_word(self.count, value, size);
  // Reading this setting changes the list: it removes the template with the 1-based number in
  // index and writes nothing to value.
  if (low == kListMod) {
    if (value == 0 || size < sizeof(DWORD)) return ZERR_PARAM_SIZE;
    return remove_template(self, index);
  }
  if (low == kResultIndex) {
    // The index is a rank among the candidates, not a template, so it is bounded by the number of
    // candidates. The order table turns the rank into a 0-based template.
    if (index < 0 || static_cast<DWORD>(index) >= self.results.candidates) return ZERR_BAD_INDEX;
    return put_word(self.results.order[index], value, size);
  }
  if (per_template(low)) return get_template(self, low, index, value, size);
  if (index != 0) return ZERR_BAD_INDEX;
  if (DWORD* flag = flag_of(self, low)) return put_word(*flag, value, size);
  if (low == kExecute) return put_word(0, value, size);
  return ZERR_BAD_ID;
}

ZERR set_own(Instance& self, DWORD low, LONG index, DWORD_PTR value, DWORD size) {
  // Handled before the index and size checks below because the index is the 1-based place of the
  // new template and the value must be 0.
  if (low == kListMod) return value == 0 ? insert_template(self, index) : ZERR_BAD_VALUE;
  if (per_template(low)) return set_template(self, low, index, value, size);
  if (index != 0) return ZERR_BAD_INDEX;
  if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
  const auto number = static_cast<DWORD>(value);
  if (low == kExecute) {
    if (number != kLearnCommand) return ZERR_BAD_VALUE;
    // Learning is counted and does nothing else; a test reads the count through ZTF_GET_LEARNED.
    ++self.learned;
    return ZERR_OK;
  }
  // Quality takes the three quality bits, the candidates 0 to 100.
  if (low == kQuality && (number & ~7u) != 0) return ZERR_BAD_VALUE;
  if (low == kCandidates && number > ZTF_MAX_TEMPLATES) return ZERR_BAD_VALUE;
  DWORD* flag = flag_of(self, low);
  if (flag == nullptr) return ZERR_BAD_ID;
  *flag = number;
  return ZERR_OK;
}

ZERR take_results(ZtfPageResult* target, DWORD count, DWORD_PTR value) {
  if (value == 0) return ZERR_BAD_POINTER;
  std::memcpy(target, reinterpret_cast<const void*>(value), count * sizeof(ZtfPageResult));
  for (DWORD i = 0; i < count; ++i) {
    // Later reads index the arrays with these numbers, so they are brought into range once, here:
    // 130 candidates become 100, and template 105 becomes 5.
    target[i].candidates = std::min<DWORD>(target[i].candidates, ZTF_MAX_TEMPLATES);
    for (DWORD c = 0; c < target[i].candidates; ++c) target[i].order[c] %= ZTF_MAX_TEMPLATES;
  }
  return ZERR_OK;
}

// Covers 0x6001 to 0x6FFF. The test's private ids from 0x7F00 lie outside and are matched before
// this is asked.
bool own_id(DWORD id) { return id > kZtfSetBase && id <= kZtfSetBase + 0xFFF; }

ZERR get(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case ZPM_SET_DESCRIPTION: return put_text(kDescription, value, size);
    case ZPM_SET_VERSION_TEXT: return put_text(kVersionText, value, size);
    case ZTF_GET_LEARNED: return put_word(self.learned, value, size);
    case ZTF_GET_PAGES: return put_word(self.pages, value, size);
    default: break;
  }
  if (own_id(id)) return get_own(self, id - kZtfSetBase, index, value, size);
  return ZPM_DefProcessProc(&self, ZPM_MSG_GET, id, index, value, size);
}

ZERR set(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case ZTF_SET_CAPABLE: self.capable = static_cast<LONG>(value); return ZERR_OK;
    case ZTF_SET_BACK_CAPABLE: self.backCapable = static_cast<LONG>(value); return ZERR_OK;
    case ZTF_SET_CAP_FAILURE: self.capFailure = static_cast<ZERR>(value); return ZERR_OK;
    case ZTF_SET_RESULTS:
      if (size != sizeof(ZtfPageResult)) return ZERR_PARAM_SIZE;
      return take_results(&self.results, 1, value);
    case ZTF_SET_SCRIPT: {
      // Whole entries count; a partial one at the end is dropped, as are those beyond the
      // sixteenth.
      const DWORD count = std::min<DWORD>(size / sizeof(ZtfPageResult), ZTF_MAX_SCRIPT);
      // Stays 0 if the copy is refused, so no half-set script takes effect.
      self.scriptCount = 0;
      if (ZERR status = take_results(self.script, count, value)) return status;
      self.scriptCount = count;
      // Starts over so that the next page takes entry 0 of the new script.
      self.pages = 0;
      return ZERR_OK;
    }
    default: break;
  }
  if (own_id(id)) return set_own(self, id - kZtfSetBase, index, value, size);
  return ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size);
}

// A page: the results scripted for it become the current ones.
ZERR process_page(Instance& self) {
  if (self.scriptCount != 0) {
    // The page count before this page is the index, held at the last entry: with two entries, four
    // pages take 0, 1, 1, 1. Without a script the results set by ZTF_SET_RESULTS stay current.
    self.results = self.script[std::min(self.pages, self.scriptCount - 1)];
  }
  ++self.pages;
  return ZERR_OK;
}

Instance* validate(void* instance) {
  // The framework looks at the handle first; the tag is read after it has accepted the instance.
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  auto* self = static_cast<Instance*>(instance);
  return std::memcmp(self->tag, kTag, sizeof kTag) == 0 ? self : nullptr;
}

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  // Size and creation come before validate(), since there is no tagged instance to check yet.
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) {
    auto* self = static_cast<Instance*>(instance);
    std::memcpy(self->tag, kTag, sizeof kTag);
    // Just these fields are given values; the others, such as the template count and the page
    // count, have to be zero already when the memory arrives.
    self->capable = 1;
    self->backCapable = 1;
    self->quality = 2;
    return ZPM_DefProcessProc(instance, ZPM_MSG_SET, ZPM_SET_PRIVATE_SET_BASE, 0, kZtfSetBase, sizeof(DWORD));
  }
  Instance* self = validate(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      // With the tag gone, validate() turns down a later message for this instance.
      std::memset(self->tag, 0, sizeof self->tag);
      return ZERR_OK;
    case ZPM_MSG_GET: return get(*self, id, index, value, size);
    case ZPM_MSG_SET: return set(*self, id, index, value, size);
    case ZPM_MSG_COMMAND:
      if (id == ZPM_CMD_PROCESS) return process_page(*self);
      if (id == ZPM_CMD_DEFAULTS || id == ZPM_CMD_SAVE || id == ZPM_CMD_LOAD) return ZERR_OK;
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
    default:
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
  }
}
