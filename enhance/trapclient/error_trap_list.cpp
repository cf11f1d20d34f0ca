// The trap table of an operator program over its RazoDod: creation, the
// collection's members, Refresh and Apply.

#include <cmath>
#include <cstdlib>
#include <string>

#include "error_trap.h"
#include "win/codepage.h"

namespace osprey {
namespace {

constexpr LONG kBlankPage = Osprey_SettingID_Trap_BlankPage;
constexpr LONG kFoldedCorner = Osprey_SettingID_Trap_FoldedCorner;
constexpr LONG kHostCable = Osprey_SettingID_Trap_HstCableNotConnected;
constexpr LONG kScannerCable = Osprey_SettingID_Trap_ScnCableNotConnected;
constexpr LONG kUnknownTrap = Osprey_SettingID_Trap_Unknown;
// Both limits are in the list's own units. The server counts a blank page threshold in tenths of
// them, so 10 here is 100 there.
constexpr SHORT kBlankPageLimit = 10;
constexpr SHORT kThresholdLimit = 100;

// The program's name, the source of the errors the list raises.
std::string program_name() {
  // Starts empty, so a failing call leaves an empty name and not random bytes.
  char path[MAX_PATH] = "";
  GetModuleFileNameA(0, path, sizeof path);
  std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // The directory is already cut off, so a dot in a folder name cannot shorten the result:
  // C:\My.Apps\scan.exe gives scan.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

[[noreturn]] void raise(LONG number, const std::string& description) {
  throw TrapError(number, program_name(), description);
}

// The HRESULT itself becomes the error number, so a caller can tell the server's failures, which
// are negative, from the small positive numbers of the list.
[[noreturn]] void raise_hresult(HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, "Automation error 0x%08X", static_cast<unsigned>(hr));
  raise(hr, text);
}

// Fails on a failing HRESULT as the automation error it is.
void check(HRESULT hr) {
  if (FAILED(hr)) raise_hresult(hr);
}

std::string text_of_key(LONG id) { return std::to_string(id); }

// A variant as a whole number in a range, raising what the conversion does:
// 13 for no number, 6 for one outside the range.
double number_of(const VARIANT& value) {
  // The conversion goes into a copy, leaving the caller's variant as it was. A double owns no
  // memory, so the copy needs no clearing.
  VARIANT copy;
  VariantInit(&copy);
  const HRESULT hr = VariantChangeType(&copy, &value, 0, VT_R8);
  if (FAILED(hr)) raise(kErrTypeMismatch, "Type mismatch");
  return copy.dblVal;
}

// Rounding as the conversions to integers do: halves to even.
double round_even(double value) { return std::nearbyint(value); }

LONG to_long(const VARIANT& value) {
  const double d = round_even(number_of(value));
  // The range is tested after rounding and before the cast, because casting a double that does not
  // fit is undefined.
  if (d < -2147483648.0 || d > 2147483647.0) raise(kErrOverflow, "Overflow");
  return static_cast<LONG>(d);
}

SHORT to_short(const VARIANT& value) {
  const double d = round_even(number_of(value));
  // Rounding comes first here too: 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768 and
  // raises 6.
  if (d < -32768.0 || d > 32767.0) raise(kErrOverflow, "Overflow");
  return static_cast<SHORT>(d);
}

std::string to_text(const VARIANT& value) {
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantChangeType(&copy, &value, 0, VT_BSTR))) raise(kErrTypeMismatch, "Type mismatch");
  // A null BSTR is a valid empty string, so it is replaced before the conversion. The copy owns
  // its string and is cleared after use.
  std::string text = zwin::wide_to_ansi(copy.bstrVal != nullptr ? copy.bstrVal : u"");
  VariantClear(&copy);
  return text;
}

// One field of a trap from the server; the variant is the caller's to clear.
class Field {
 public:
  Field(IOspreySetting* server, LONG id, LONG field) {
    VariantInit(&value_);
    check(server->GetSetting(static_cast<eOsprey_SettingID>(id), 0, field, &value_));
  }
  ~Field() { VariantClear(&value_); }
  // The reference is valid as long as the Field. A temporary Field lives to the end of the full
  // expression, long enough for to_long or to_text around it to finish.
  const VARIANT& value() const { return value_; }

 private:
  VARIANT value_;
};

}  // namespace

// The base class is initialized first and copies the description, so moving it into the member
// afterwards is in order.
TrapError::TrapError(LONG number, std::string source, std::string description, std::string help_file,
                     DWORD help_context)
    : std::runtime_error(description),
      Number(number),
      Source(std::move(source)),
      Description(std::move(description)),
      HelpFile(std::move(help_file)),
      HelpContext(help_context) {}

LONG ResolveAction(LONG action, LONG capabilities) {
  LONG m = action & capabilities;
  // With no overlap the capabilities alone decide: AutoResolve on a trap that offers only Ignore
  // and Return becomes Ignore, the first in the order below.
  if (m == 0) m = capabilities;
  for (LONG bit : {Osprey_TrapAction_Ignore, Osprey_TrapAction_Return, Osprey_TrapAction_Interactive,
                   Osprey_TrapAction_Intervention, Osprey_TrapAction_AutoResolve}) {
    if ((m & bit) != 0) return bit;
  }
  // Reached when the capabilities hold none of the five bits, for instance when they are 0.
  return action;
}

ErrorTrapList::ErrorTrapList() {
  CLSID clsid{};
  check(CLSIDFromProgID(zwin::ansi_to_wide(kRazoDodProgId).c_str(), &clsid));
  check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOspreySetting,
                         reinterpret_cast<void**>(&server_)));
  try {
    AddKnownTraps();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the server reference
    // has to be given back here.
    server_->Release();
    throw;
  }
}

ErrorTrapList::ErrorTrapList(IOspreySetting* server) : server_(server) {
  if (server_ == nullptr) raise_hresult(E_POINTER);
  // Taking a reference of its own lets the destructor release the server in the same way whichever
  // constructor was used.
  server_->AddRef();
  try {
    AddKnownTraps();
  } catch (...) {
    server_->Release();
    throw;
  }
}

ErrorTrapList::~ErrorTrapList() {
  // The traps are shared pointers, so one that a caller still holds outlives the list. It is then
  // no longer refreshed or applied.
  items_.clear();
  if (server_ != nullptr) server_->Release();
}

void ErrorTrapList::AddKnownTraps() {
  // All traps must be in the list before Refresh, which walks the entries and asks the server by
  // their ErrorID.
  for (LONG id : kKnownTraps) Add(text_of_key(id));
  Refresh();
}

ErrorTrapList::TrapRef ErrorTrapList::Find(const std::string& key) const {
  for (const Entry& e : items_) {
    // Keys are compared as exact text and unkeyed entries never match. For Item to find an entry,
    // its key must be written the way text_of_key writes the number.
    if (!e.key.empty() && e.key == key) return e.trap;
  }
  return nullptr;
}

ErrorTrapList::TrapRef ErrorTrapList::Add(const std::string& key) {
  auto trap = std::make_shared<ErrorTrap>();
  if (!key.empty()) {
    if (Find(key) != nullptr) raise(kErrDuplicateKey, "This key is already associated with an element of this collection");
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(zwin::ansi_to_wide(key).c_str());
    // The key goes through the same conversion as the ids given to Item, so "abc" raises 13. This
    // happens before the entry is added, which leaves the list unchanged on failure; the string is
    // freed on both ways out.
    try {
      trap->ErrorID = to_long(text);
    } catch (...) {
      VariantClear(&text);
      throw;
    }
    VariantClear(&text);
  }
  items_.push_back(Entry{key, trap});
  return trap;
}

ErrorTrapList::TrapRef ErrorTrapList::Item(LONG id) const {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return Item(v);
}

ErrorTrapList::TrapRef ErrorTrapList::Item(const VARIANT& key) const {
  // Any error but the missing key's reaches the caller as it is.
  const std::string text = text_of_key(to_long(key));
  // Converting first brings every form of an id to one text: the number 7, the text "7" and 7.2
  // all look for "7".
  if (TrapRef trap = Find(text)) return trap;
  // This is the unknown trap itself, not a copy, so a change made through it shows for every id
  // that falls back to it. The error below comes only after that trap has been removed.
  if (TrapRef unknown = Find(text_of_key(kUnknownTrap))) return unknown;
  raise(kErrInvalidCall, "Invalid procedure call or argument");
}

void ErrorTrapList::Remove(const VARIANT& key) {
  // Only a string is taken as a key; any other type is a position. The text "196570" removes that
  // trap, while the number 196570 is past the end and raises 9.
  if (key.vt == VT_BSTR) {
    const std::string text = to_text(key);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (!it->key.empty() && it->key == text) {
        items_.erase(it);
        return;
      }
    }
    raise(kErrInvalidCall, "Invalid procedure call or argument");
  }
  const LONG position = to_long(key);
  if (position < 1 || position > Count()) raise(kErrSubscript, "Subscript out of range");
  // Later entries move up by one, so positions noted before a removal no longer hold.
  items_.erase(items_.begin() + (position - 1));
}

void ErrorTrapList::Refresh() {
  // Comes before any field is read; if it fails, the traps keep their present values.
  check(server_->Serialize(-1));
  for (const Entry& e : items_) RefreshTrap(*e.trap);
  // Has to follow the loop, because RefreshTrap empties Units for each trap.
  if (TrapRef folded = Find(text_of_key(kFoldedCorner))) folded->Units.assign(1, '%');
}

// The fields in the server's order; each is kept as soon as it is read, so
// a failure leaves what was read before it.
void ErrorTrapList::RefreshTrap(ErrorTrap& trap) {
  const LONG id = trap.ErrorID;
  trap.Configurable = to_long(Field(server_, id, Osprey_SettingField_Configurable).value());
  trap.HasThreshold = to_long(Field(server_, id, Osprey_SettingField_HasThreshold).value()) != 0;
  trap.Threshold = to_short(Field(server_, id, Osprey_SettingField_TrapThreshold).value());
  // Dividing by 10.0 keeps the fraction for the rounding: 40 gives 4, and 35 gives 3.5 and then 4.
  // ApplyTrap multiplies by ten again.
  if (id == kBlankPage) trap.Threshold = static_cast<SHORT>(round_even(trap.Threshold / 10.0));
  trap.Action = to_long(Field(server_, id, Osprey_SettingField_TrapAction).value());
  trap.ErrorName = to_text(Field(server_, id, Osprey_SettingField_ErrorName).value());
  trap.ErrorResolveMsg = to_text(Field(server_, id, Osprey_SettingField_ErrorResolveMsg).value());
  trap.ActionCapabilities = to_long(Field(server_, id, Osprey_SettingField_ActionCapabilities).value());
  // Needs both the action and the capabilities, so it stands after the two reads; until here
  // Action holds the server's raw value.
  trap.Action = ResolveAction(trap.Action, trap.ActionCapabilities);
  // Catches what ResolveAction passes through unchanged: with capabilities 0 nothing overlaps, and
  // the trap ends up with Return.
  trap.Action = (trap.Action & trap.ActionCapabilities) != 0 ? (trap.Action & trap.ActionCapabilities)
                                                             : static_cast<LONG>(Osprey_TrapAction_Return);
  trap.Units.clear();
  trap.CorrectionTab = to_long(Field(server_, id, Osprey_SettingField_CorrectionTab).value());
}

void ErrorTrapList::Apply() {
  // The first failure ends the loop by exception. The traps before it have then already been
  // handed to the server, but its own Apply is not called.
  for (const Entry& e : items_) ApplyTrap(*e.trap);
  check(server_->Apply());
}

void ErrorTrapList::ApplyTrap(ErrorTrap& trap) {
  const auto id = static_cast<eOsprey_SettingID>(trap.ErrorID);
  VARIANT value;
  VariantInit(&value);
  if (trap.HasThreshold) {
    value.vt = VT_I2;
    if (trap.ErrorID == kBlankPage) {
      // The limit is written back into the trap, so after Apply the list shows the value that was
      // sent.
      if (trap.Threshold > kBlankPageLimit) trap.Threshold = kBlankPageLimit;
      // The product is formed in 32 bits and then narrowed with a check. The limit above keeps the
      // upper side at 100, so only a negative threshold can overflow: -4000 becomes -40000 and
      // raises 6.
      value.iVal = to_short([&] {
        VARIANT tenfold;
        VariantInit(&tenfold);
        tenfold.vt = VT_I4;
        tenfold.lVal = trap.Threshold * 10;
        return tenfold;
      }());
    } else {
      if (trap.Threshold > kThresholdLimit) trap.Threshold = kThresholdLimit;
      value.iVal = trap.Threshold;
    }
    check(server_->SetSetting(id, &value, 0, Osprey_SettingField_TrapThreshold));
  }
  // The same variant is used again with a new type. Neither integer type owns memory, so no
  // clearing is needed in between.
  value.vt = VT_I4;
  value.lVal = trap.Action;
  check(server_->SetSetting(id, &value, 0, Osprey_SettingField_TrapAction));
  if (trap.ErrorID == kHostCable) {
    // The two cable traps leave with one action, the scanner cable's.
    if (TrapRef scanner = Find(text_of_key(kScannerCable))) {
      // This second write replaces the action just sent for the host cable. Only the server's
      // value changes: the host trap in the list keeps its own Action until the next Refresh, and
      // without a scanner cable trap its own action stands.
      value.lVal = scanner->Action;
      check(server_->SetSetting(id, &value, 0, Osprey_SettingField_TrapAction));
    }
  }
}

}  // namespace osprey
