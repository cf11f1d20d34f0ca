// The answers the scan control gives a design-time property browser: the
// values offered for a property, the value an offered entry stands for, and
// the text shown for the current value.

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "object/scan_ctrl.h"
#include "settings/scanner_db.h"
#include "settings/storage_settings.h"
#include "settings/value_codes.h"
#include "tilda310.h"
#include "zctl_ids.h"
#include "zrq/acb_config.h"
#include "zrq310.h"

namespace {

// Lets a property browser offer numbered entries, turn a picked number into a value, and show what
// is set now. OnGetPredefinedStrings fills the texts and their numbers side by side, and
// OnGetPredefinedValue later receives one of those numbers and decodes it afresh. No list is kept
// between the two calls, so both must number the entries alike. OnGetDisplayString takes no number
// and reads the control itself. All three look an id up in kCapsLists and kSlotLists, and treat
// 31, 33, 62, 63 and 112 as ids with text values.
constexpr const char* kSource = "zscanbrw";
constexpr int kStringsLine = 2410;
constexpr int kValueLine = 2498;
constexpr int kDisplayLine = 2566;

constexpr DWORD kSourceCount = 0x100F0001;  // ZRQ_GET_wSOURCECOUNT
constexpr DWORD kSourceDesc = 0x100F0002;   // ZRQ_SET_szSOURCEDESC
// SourceName's buffer is one byte longer than this, so a name that fills all 80 bytes still ends
// in a zero.
constexpr DWORD kSourceBytes = 80;
constexpr INT kListBytes = 512;
constexpr INT kMakeBytes = 40;
constexpr LONG kMaxEngineRecords = 256;
// OfferEngines steps over records that answer with either of these two statuses; another failure
// ends its loop.
constexpr ZERR kNoSuchRecord = -24;
constexpr ZERR kUnknownModel = -32440;

constexpr const char* kNone = "(none)";
constexpr const char* kDefault = "(default)";

// A property whose entries are the bits of a value-name table.
struct CapsList {
  DISPID id;
  int kind;
  VARTYPE type;  // of the value an entry stands for
  DWORD (*cap)(CZScanCtrl&);
  DWORD (*value)(CZScanCtrl&);
};

template <auto Field>
DWORD Bits(CZScanCtrl& c) {
  using T = std::remove_cvref_t<decltype(c.props.*Field)>;
  // The step through the unsigned type of the same width stops sign extension: a SHORT of -32768
  // becomes 0x00008000, not 0xFFFF8000, which would show as extra bits.
  return static_cast<DWORD>(static_cast<std::make_unsigned_t<T>>(c.props.*Field));
}

// Asks the storage session, not the engine session; a failure is thrown and makes the calling
// handler answer FALSE.
DWORD CompressionCap(CZScanCtrl& c) {
  DWORD cap = 0;
  CZivraOcx::ThrowIfFailed(
      zctl::Services().get_cap(c.GetStorageSession(), zscan::storage::kCompression, &cap, sizeof cap));
  return cap;
}
DWORD Compression(CZScanCtrl& c) { return static_cast<DWORD>(c.GetIOCompression()); }

using zscan::ScanProperties;
// Pastes Cap onto the name, so ScanDpi needs both ScanDpi and ScanDpiCap in ScanProperties. Entry
// 53 is written out because its two values come from functions, not from props.
#define ZS_CAPS(id, kind, type, name) \
  {id, kind, type, &Bits<&ScanProperties::name##Cap>, &Bits<&ScanProperties::name>}
constexpr CapsList kCapsLists[] = {
    ZS_CAPS(6, 6, VT_I4, ScanColorMode),     ZS_CAPS(16, 12, VT_I4, ScanContrast),
    ZS_CAPS(21, 11, VT_I4, ScanDensity),     ZS_CAPS(23, 9, VT_I2, ScanDestination),
    ZS_CAPS(25, 10, VT_I2, ScanDirection),   ZS_CAPS(27, 1, VT_I4, ScanDpi),
    ZS_CAPS(37, 7, VT_I2, ScanMode),         ZS_CAPS(47, 0, VT_I4, ScanSize),
    ZS_CAPS(51, 8, VT_I2, ScanSource),       {53, 5, VT_I4, &CompressionCap, &Compression},
    ZS_CAPS(160, 13, VT_I4, ScanDither),
};
#undef ZS_CAPS

const CapsList* CapsListOf(DISPID id) {
  for (const CapsList& list : kCapsLists) {
    if (list.id == id) return &list;
  }
  return nullptr;
}

// The companion slots by dispatch id, with the class each offers.
struct SlotList {
  DISPID id;
  zscan::Slot slot;
  const CLSID* clsid;
};
constexpr SlotList kSlotLists[] = {
    {82, zscan::kDisplay1, &zctl::CLSID_ZView},
    {83, zscan::kDisplay2, &zctl::CLSID_ZView},
    {84, zscan::kImageProc, &zctl::CLSID_ZImgp},
    {85, zscan::kFormProc, &zctl::CLSID_ZForm},
};

const SlotList* SlotListOf(DISPID id) {
  for (const SlotList& list : kSlotLists) {
    if (list.id == id) return &list;
  }
  return nullptr;
}

// Text and number are added together, so that the same index in both vectors means the same entry.
void Offer(std::vector<std::string>& strings, std::vector<DWORD>& values, std::string text, DWORD value) {
  strings.push_back(std::move(text));
  values.push_back(value);
}

// The texts of a NUL-separated list, ended by an empty text or the buffer's end.
std::vector<std::string> Texts(const char* list, size_t size) {
  std::vector<std::string> texts;
  // For "AB\0C\0\0" the offsets are 0, 3 and 5: two texts, then the empty one stops the loop.
  // strnlen keeps a last text without a terminator inside the buffer.
  for (size_t at = 0; at < size && list[at] != '\0';) {
    const size_t length = strnlen(list + at, size - at);
    texts.emplace_back(list + at, length);
    at += length + 1;
  }
  return texts;
}

std::vector<std::string> MakeDescriptions() {
  zscan::ScannerDatabase db;
  char list[kListBytes] = {};
  INT length = 0;
  INT count = 0;
  CZivraOcx::ThrowIfFailed(TIL_GetMakeDescriptions(db.get(), list, sizeof list, &length, &count));
  return Texts(list, sizeof list);
}

std::vector<std::string> ModelDescriptions(const std::string& make) {
  zscan::ScannerDatabase db;
  LONG make_id = 0;
  // The model list is keyed by the make's id, so the text is looked up first, cut to 40
  // characters.
  CZivraOcx::ThrowIfFailed(TIL_GetMakeIdFromDescription(db.get(), make.substr(0, kMakeBytes).c_str(), &make_id));
  char list[kListBytes] = {};
  INT length = 0;
  INT count = 0;
  CZivraOcx::ThrowIfFailed(TIL_GetModelDescriptions(db.get(), make_id, list, sizeof list, &length, &count));
  return Texts(list, sizeof list);
}

void OfferEngines(std::vector<std::string>& strings, std::vector<DWORD>& values, bool master) {
  Offer(strings, values, kNone, 0);
  Offer(strings, values, kDefault, 1);
  for (LONG record = 0; record < kMaxEngineRecords; ++record) {
    AcbCfgRecord r{};
    const ZERR status = ZRQ_ParseAcbCFGRecord(record, &r);
    // A skipped record still uses up its number. With record 1 skipped, records 0 and 2 are
    // offered as 2 and 4, and EngineOfRecord finds them again by subtracting 2.
    if (status == kNoSuchRecord || status == kUnknownModel) continue;
    // Ends the list without an error; the entries found so far stay on offer.
    if (status != 0) break;
    if (zscan::EngineListed(r.modelCode, master)) {
      Offer(strings, values, std::string(r.szEngine, strnlen(r.szEngine, sizeof r.szEngine)),
            static_cast<DWORD>(record + 2));
    }
  }
}

std::string EngineOfRecord(DWORD value, bool master) {
  if (value == 0) return kNone;
  if (value == 1) return kDefault;
  AcbCfgRecord r{};
  CZivraOcx::ThrowIfFailed(ZRQ_ParseAcbCFGRecord(static_cast<LONG>(value - 2), &r));
  // A record that does not belong to the asked role, master or slave, reads as "(none)" instead of
  // failing.
  if (!zscan::EngineListed(r.modelCode, master)) return kNone;
  return std::string(r.szEngine, strnlen(r.szEngine, sizeof r.szEngine));
}

std::string SourceName(HANDLE session, LONG index) {
  char name[kSourceBytes + 1] = {};
  CZivraOcx::ThrowIfFailed(zctl::Services().get(session, kSourceDesc, index, kSourceBytes, name));
  return name;
}

void OfferSources(HANDLE session, std::vector<std::string>& strings, std::vector<DWORD>& values) {
  Offer(strings, values, kNone, 0);
  Offer(strings, values, kDefault, 1);
  WORD count = 0;
  CZivraOcx::ThrowIfFailed(zctl::Services().get(session, kSourceCount, 0, sizeof count, &count));
  // Sources count from 0 and follow the two fixed entries, so source 0 is offered as 2.
  for (WORD i = 0; i < count; ++i) Offer(strings, values, SourceName(session, i), i + 2u);
}

}  // namespace

BOOL CZScanCtrl::OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& values) {
  BOOL handled = TRUE;
  const BOOL ended = RunGuarded(kSource, kStringsLine, [&] {
    if (const CapsList* list = CapsListOf(id)) {
      handled = GetPredefinedStrings(list->kind, list->cap(*this), strings, values, TRUE);
    } else if (const SlotList* list = SlotListOf(id)) {
      Offer(strings, values, kNone, 0);
      // The controls go into vectors of their own first, so that "(none)" stays in front whatever
      // the call does with its outputs.
      std::vector<std::string> names;
      std::vector<DWORD> numbers;
      EnumControlsOfClass(*list->clsid, &names, &numbers);
      strings.insert(strings.end(), names.begin(), names.end());
      values.insert(values.end(), numbers.begin(), numbers.end());
    } else if (id == 31) {
      Offer(strings, values, kDefault, 0);
      // The size is read before the entry is added: "(default)" makes it 1, so the first make gets
      // 1. This relies on the vectors being empty on entry.
      for (const std::string& make : MakeDescriptions()) Offer(strings, values, make, static_cast<DWORD>(values.size()));
    } else if (id == 33) {
      // No "(default)" is offered here, hence the + 1 that lets the first model start at 1 as
      // well.
      for (const std::string& model : ModelDescriptions(GetScanMake()))
        Offer(strings, values, model, static_cast<DWORD>(values.size() + 1));
    } else if (id == 62 || id == 63) {
      OfferEngines(strings, values, id == 62);
    } else if (id == 112) {
      OfferSources(EngineSession, strings, values);
    }
  });
  // A failure halfway leaves entries behind; both vectors are emptied so that the caller gets no
  // partial list.
  if (!ended) {
    strings.clear();
    values.clear();
    return FALSE;
  }
  return handled;
}

BOOL CZScanCtrl::OnGetPredefinedValue(DISPID id, DWORD value, VARIANT* out) {
  const CapsList* caps = CapsListOf(id);
  const bool text = id == 31 || id == 33 || id == 62 || id == 63 || id == 112;
  if (out == nullptr || (caps == nullptr && SlotListOf(id) == nullptr && !text)) return FALSE;
  return RunGuarded(kSource, kValueLine, [&] {
    // Frees what the VARIANT held, so the caller must pass an initialised one. If a lookup below
    // throws, it stays empty.
    VariantClear(out);
    if (!text) {
      const VARTYPE type = caps != nullptr ? caps->type : static_cast<VARTYPE>(VT_I4);
      out->vt = type;
      if (type == VT_I2) {
        // Keeps the low 16 bits, the reverse of Bits: 0x8000 becomes -32768 again.
        out->iVal = static_cast<SHORT>(value);
      } else {
        out->lVal = static_cast<LONG>(value);
      }
      return;
    }
    std::string entry;
    if (id == 31 || id == 33) {
      char name[kMakeBytes + 1] = {};
      if (value == 0) {
        entry = kDefault;
      } else if (id == 31) {
        ThrowIfFailed(TILGetScanMakeByIndex(static_cast<INT>(value - 1), name, sizeof name));
        entry = name;
      } else {
        const std::string make = GetScanMake();
        // The index counts within the current make's models, so a number is good only while the
        // make is the one the list was offered for.
        ThrowIfFailed(TILGetScanModelByIndex(static_cast<INT>(value - 1), make.c_str(), name, sizeof name));
        entry = name;
      }
    } else if (id == 112) {
      entry = value == 0 ? kNone : value == 1 ? kDefault : SourceName(EngineSession, static_cast<LONG>(value - 2));
    } else {
      entry = EngineOfRecord(value, id == 62);
    }
    out->vt = VT_BSTR;
    out->bstrVal = StringToBSTR(entry.c_str());
  });
}

BOOL CZScanCtrl::OnGetDisplayString(DISPID id, std::string& text) {
  const CapsList* caps = CapsListOf(id);
  const SlotList* slot = SlotListOf(id);
  if (caps == nullptr && slot == nullptr && id != 31 && id != 33 && id != 62 && id != 63 && id != 112) return FALSE;
  return RunGuarded(kSource, kDisplayLine, [&] {
    if (caps != nullptr) {
      GetCapsDisplayString(caps->kind, caps->value(*this), text);
    } else if (slot != nullptr) {
      // An empty slot and a token that yields no object both end as "(none)".
      IUnknown* bound = slots_[slot->slot] != 0 ? UnknownFromToken(slots_[slot->slot]) : nullptr;
      text = bound != nullptr ? GetControlName(bound) : kNone;
    } else if (id == 31) {
      text = GetScanMake();
    } else if (id == 33) {
      text = GetScanModel();
    } else if (id == 62) {
      text = GetDeviceEngineMaster();
    } else if (id == 63) {
      text = GetDeviceEngineSlave();
    } else {
      // Only 112 gets here, because of the test at the top; an id added to that test needs a
      // branch of its own above.
      text = GetDeviceAlias();
    }
  });
}
