// The stock font: its description, its HFONT and its font object.

#include <cmath>
#include <iterator>

#include "win/ocx/dispatch_map.h"
#include "win/ocx/font.h"
#include "win/ocx/font_object.h"
#include "win/com/system_class.h"

namespace zwin::ocx {

// Keeps one font description and shows it two ways: as an HFONT for drawing and as an automation
// object a host can edit. A CFontHolder and the font objects it hands out share one FontState
// through a shared_ptr, so a host's edit reaches the holder at once. Edits drop the cached HFONT,
// and the next GetFontHandle builds it anew. Edits through a font object also call `changed`; the
// holder's own setters do not. Objects from the class factory or CopyFontObject have a state of
// their own, with no callback.
struct FontState {
  std::string name = "MS Sans Serif";
  CY size{82500};  // 8.25 points
  SHORT weight = 400;
  SHORT charset = DEFAULT_CHARSET;
  BOOL italic = FALSE;
  BOOL underline = FALSE;
  BOOL strike = FALSE;
  HFONT handle = 0;
  std::function<void()> changed;  // cleared when the holder goes

  // Run after a change to any field CreateFontA takes, since GetFontHandle returns a nonzero
  // handle without comparing it with the fields. Zeroing the handle makes a second call harmless
  // and tells GetFontHandle to build again.
  void drop_handle() {
    if (handle != 0) DeleteObject(handle);
    handle = 0;
  }
  // The path for edits made through a font object. The old handle goes before the callback runs,
  // so a callback that asks for the font gets one built from the new values.
  void host_changed() {
    drop_handle();
    if (changed) changed();
  }
};

namespace {

class FontObject;
FontState& state_of(void* object);

void get_name(void* o, com::Invocation& c) {
  c.result().vt = VT_BSTR;
  c.result().bstrVal = com::bstr_from_ansi(state_of(o).name);
}
void put_name(void* o, com::Invocation& c) {
  state_of(o).name = com::ansi_from_bstr(c.arg(0).bstrVal);
  state_of(o).host_changed();
}
void get_size(void* o, com::Invocation& c) {
  c.result().vt = VT_R4;
  // CY counts ten-thousandths, so 82500 reads back as 8.25 points.
  c.result().fltVal = static_cast<float>(state_of(o).size.int64) / 10000.0f;
}
void put_size(void* o, com::Invocation& c) {
  const float points = c.arg(0).fltVal;
  // Written as !(points > 0) so that NaN is refused along with zero and negatives. The throw comes
  // before the state is touched, so a refused size leaves the font and its handle as they were.
  if (!(points > 0) || points > 2048) throw com::AutomationError{380, "Invalid property value", {}};
  state_of(o).size.int64 = std::llround(points * 10000.0);
  state_of(o).host_changed();
}
template <BOOL FontState::*Field>
void get_flag(void* o, com::Invocation& c) {
  c.result().vt = VT_BOOL;
  c.result().boolVal = state_of(o).*Field ? VARIANT_TRUE : VARIANT_FALSE;
}
template <BOOL FontState::*Field>
void put_flag(void* o, com::Invocation& c) {
  state_of(o).*Field = c.arg(0).boolVal != 0;
  state_of(o).host_changed();
}
// Bold has no field of its own: it is read from the weight, so a weight of 900 reads as bold and
// 600 does not.
void get_bold(void* o, com::Invocation& c) {
  c.result().vt = VT_BOOL;
  c.result().boolVal = state_of(o).weight >= FW_BOLD ? VARIANT_TRUE : VARIANT_FALSE;
}
void put_bold(void* o, com::Invocation& c) {
  // Overwrites the exact weight: putting True on a font of weight 900 brings it down to FW_BOLD
  // (700), and putting False on one of 300 raises it to 400.
  state_of(o).weight = c.arg(0).boolVal != 0 ? FW_BOLD : 400;
  state_of(o).host_changed();
}
template <SHORT FontState::*Field>
void get_short(void* o, com::Invocation& c) {
  c.result().vt = VT_I2;
  c.result().iVal = state_of(o).*Field;
}
template <SHORT FontState::*Field>
void put_short(void* o, com::Invocation& c) {
  state_of(o).*Field = c.arg(0).iVal;
  state_of(o).host_changed();
}

constexpr com::ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr com::ParamInfo kFloat[] = {{"value", VT_R4}};
constexpr com::ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr com::ParamInfo kShort[] = {{"value", VT_I2}};

// Each property has a get row and a put row under one DISPID. A put reads the variant field that
// matches the parameter type declared here (fltVal for VT_R4, boolVal for VT_BOOL), so the row's
// type and the function's field must change together.
constexpr com::MemberInfo kFontMembers[] = {
    {DISPID_FONT_NAME, "Name", DISPATCH_PROPERTYGET, VT_BSTR, {}, get_name},
    {DISPID_FONT_NAME, "Name", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, put_name},
    {DISPID_FONT_SIZE, "Size", DISPATCH_PROPERTYGET, VT_R4, {}, get_size},
    {DISPID_FONT_SIZE, "Size", DISPATCH_PROPERTYPUT, VT_EMPTY, kFloat, put_size},
    {DISPID_FONT_BOLD, "Bold", DISPATCH_PROPERTYGET, VT_BOOL, {}, get_bold},
    {DISPID_FONT_BOLD, "Bold", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put_bold},
    {DISPID_FONT_ITAL, "Italic", DISPATCH_PROPERTYGET, VT_BOOL, {}, get_flag<&FontState::italic>},
    {DISPID_FONT_ITAL, "Italic", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put_flag<&FontState::italic>},
    {DISPID_FONT_UNDER, "Underline", DISPATCH_PROPERTYGET, VT_BOOL, {}, get_flag<&FontState::underline>},
    {DISPID_FONT_UNDER, "Underline", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put_flag<&FontState::underline>},
    {DISPID_FONT_STRIKE, "Strikethrough", DISPATCH_PROPERTYGET, VT_BOOL, {}, get_flag<&FontState::strike>},
    {DISPID_FONT_STRIKE, "Strikethrough", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put_flag<&FontState::strike>},
    {DISPID_FONT_WEIGHT, "Weight", DISPATCH_PROPERTYGET, VT_I2, {}, get_short<&FontState::weight>},
    {DISPID_FONT_WEIGHT, "Weight", DISPATCH_PROPERTYPUT, VT_EMPTY, kShort, put_short<&FontState::weight>},
    {DISPID_FONT_CHARSET, "Charset", DISPATCH_PROPERTYGET, VT_I2, {}, get_short<&FontState::charset>},
    {DISPID_FONT_CHARSET, "Charset", DISPATCH_PROPERTYPUT, VT_EMPTY, kShort, put_short<&FontState::charset>},
};

const com::TypeDescription kFontType = {TKIND_DISPATCH, IID_IFontDisp, "Font", "The stock font", 0, kFontMembers};
const com::TypeDescription* const kFontTypes[] = {&kFontType};
const com::LibraryDescription kFontLibrary = {IID_IFontDisp, "StdFont", "Fonts of controls", 1, 0, kFontTypes};

// An automation object over a FontState it shares or owns alone. It holds the state by shared_ptr,
// so it stays usable after its CFontHolder is gone. The reference count starts at one, which
// belongs to whoever called new.
class FontObject final : public com::Dispatchable<FontObject, IDispatch>, public IPersistPropertyBag {
 public:
  explicit FontObject(std::shared_ptr<FontState> state)
      : Dispatchable(kFontLibrary, kFontType), state_(std::move(state)) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IUnknown is answered through the IDispatch base, because the object has two interface bases
    // at different addresses and COM identity needs the same IUnknown pointer each time.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFontDisp) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    if (iid == IID_IPersist || iid == IID_IPersistPropertyBag) {
      *out = static_cast<IPersistPropertyBag*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Kept in a property bag (a form's "Font") by its attributes.
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = CLSID_StdFont;
    return S_OK;
  }
  // Returns the font to the same values a fresh FontState has, then notifies once. The defaults
  // are also spelled out in FontState and in InitializeFont, so a change has to be made in all
  // three.
  STDMETHODIMP InitNew() override {
    FontState& s = *state_;
    s.name = "MS Sans Serif";
    s.size.int64 = 82500;
    s.weight = 400;
    s.charset = DEFAULT_CHARSET;
    s.italic = s.underline = s.strike = FALSE;
    s.host_changed();
    return S_OK;
  }
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  FontState& state() { return *state_; }

 private:
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<FontState> state_;
};

// Turns the untyped object pointer of the get and put functions back into the font object. The
// pointer must have been made from a FontObject*, not from one of its bases, or the cast gives a
// wrong address.
FontState& state_of(void* object) { return static_cast<FontObject*>(object)->state(); }

// One attribute of a font in a bag: its name and type, and where it lives.
struct BagAttribute {
  const char16_t* name;
  VARTYPE type;
};
// The position in this table is the key: attribute_of and set_attribute switch on the same index,
// with strikethrough as their default case. Adding or moving a row means changing both switches.
// Bold is not listed because the weight carries it.
constexpr BagAttribute kBagAttributes[] = {{u"Name", VT_BSTR},       {u"Size", VT_R4},      {u"Charset", VT_I2},
                                           {u"Weight", VT_I2},        {u"Underline", VT_BOOL}, {u"Italic", VT_BOOL},
                                           {u"Strikethrough", VT_BOOL}};

// Returns a variant the caller must clear, since the name is a newly made BSTR.
VARIANT attribute_of(const FontState& s, size_t i) {
  VARIANT v;
  VariantInit(&v);
  v.vt = kBagAttributes[i].type;
  switch (i) {
    case 0: v.bstrVal = com::bstr_from_ansi(s.name); break;
    case 1: v.fltVal = static_cast<float>(s.size.int64) / 10000.0f; break;
    case 2: v.iVal = s.charset; break;
    case 3: v.iVal = s.weight; break;
    case 4: v.boolVal = s.underline ? VARIANT_TRUE : VARIANT_FALSE; break;
    case 5: v.boolVal = s.italic ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: v.boolVal = s.strike ? VARIANT_TRUE : VARIANT_FALSE; break;
  }
  return v;
}

// A value of the bag's type, checked as the font object's puts check it.
void set_attribute(FontState& s, size_t i, const VARIANT& v) {
  switch (i) {
    case 0: s.name = com::ansi_from_bstr(v.bstrVal); break;
    case 1:
      // A size outside the range, or NaN, is skipped and the old size stays, where put_size would
      // throw. One bad attribute therefore does not stop the rest of a Load.
      if (v.fltVal > 0 && v.fltVal <= 2048) s.size.int64 = std::llround(v.fltVal * 10000.0);
      break;
    case 2: s.charset = v.iVal; break;
    case 3: s.weight = v.iVal; break;
    case 4: s.underline = v.boolVal != 0; break;
    case 5: s.italic = v.boolVal != 0; break;
    default: s.strike = v.boolVal != 0; break;
  }
}

// An attribute the bag lacks, or holds in a form that does not convert,
// keeps its value.
STDMETHODIMP FontObject::Load(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return E_POINTER;
  for (size_t i = 0; i < std::size(kBagAttributes); ++i) {
    VARIANT v;
    VariantInit(&v);
    // The type is set before the read to tell the bag which form is wanted. It is tested again
    // afterwards because set_attribute picks the union field by index alone and would misread a
    // value of another type.
    v.vt = kBagAttributes[i].type;
    if (SUCCEEDED(bag->Read(kBagAttributes[i].name, &v, log)) && v.vt == kBagAttributes[i].type)
      set_attribute(*state_, i, v);
    VariantClear(&v);
  }
  // One notification covers the whole load, as set_attribute writes the fields without calling
  // host_changed. It is sent even when the bag supplied nothing.
  state_->host_changed();
  return S_OK;
}

STDMETHODIMP FontObject::Save(IPropertyBag* bag, BOOL, BOOL) {
  if (bag == nullptr) return E_POINTER;
  for (size_t i = 0; i < std::size(kBagAttributes); ++i) {
    VARIANT v = attribute_of(*state_, i);
    std::u16string name(kBagAttributes[i].name);
    const HRESULT hr = bag->Write(name.c_str(), &v);
    VariantClear(&v);
    // Stops at the first failed write; attributes written before it stay in the bag. The variant
    // is cleared first so that this early return leaks no BSTR.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The class of the standard font object: a new font of its own.
class FontClass final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The one class object has static storage, so the counts are constants and nothing is ever
  // deleted through Release.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // static
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* font = new FontObject(std::make_shared<FontState>());
    const HRESULT hr = font->QueryInterface(iid, out);
    // Gives up the creation reference. After a successful QueryInterface the caller's reference
    // keeps the font alive; after a failed one this call destroys it.
    font->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

FontClass font_class;

HRESULT font_class_object(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_StdFont) return CLASS_E_CLASSNOTAVAILABLE;
  return font_class.QueryInterface(iid, out);
}

// Served while this library is loaded.
struct FontClassServed {
  FontClassServed() { com::add_system_class(CLSID_StdFont, &font_class_object); }
  ~FontClassServed() { com::remove_system_class(CLSID_StdFont); }
} font_class_served;

// Reads one property of any font object by id.
bool read_property(IDispatch* font, DISPID id, VARTYPE type, VARIANT& out) {
  VARIANT got;
  VariantInit(&got);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (FAILED(font->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr))) return false;
  VariantInit(&out);
  const HRESULT hr = VariantChangeType(&out, &got, 0, type);
  VariantClear(&got);
  return SUCCEEDED(hr);
}

}  // namespace
}  // namespace zwin::ocx

using zwin::ocx::FontState;

const CLSID CLSID_StdFont = {0x0BE35203, 0x8F91, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

CFontHolder::CFontHolder(std::function<void()> changed) : state_(std::make_shared<FontState>()) {
  state_->changed = std::move(changed);
}

CFontHolder::~CFontHolder() {
  // The state can outlive the holder through font objects, so the callback is removed here. The
  // HFONT goes too: handles taken from GetFontHandle are dead once the holder is destroyed.
  state_->changed = nullptr;  // a font object the host keeps reaches nobody
  state_->drop_handle();
}

// Replaces the whole description without calling `changed`. A null description gives the defaults,
// and a null name inside a description gives the default face alone.
void CFontHolder::InitializeFont(const FONTDESC* desc) {
  FontState& s = *state_;
  s.drop_handle();
  if (desc == nullptr) {
    s.name = "MS Sans Serif";
    s.size.int64 = 82500;
    s.weight = 400;
    s.charset = DEFAULT_CHARSET;
    s.italic = s.underline = s.strike = FALSE;
    return;
  }
  s.name = desc->lpstrName != nullptr ? zwin::wide_to_ansi(std::u16string_view(desc->lpstrName)) : "MS Sans Serif";
  s.size = desc->cySize;
  s.weight = desc->sWeight;
  s.charset = desc->sCharset;
  s.italic = desc->fItalic;
  s.underline = desc->fUnderline;
  s.strike = desc->fStrikethrough;
}

HFONT CFontHolder::GetFontHandle() {
  FontState& s = *state_;
  // Built on first use and kept until a change drops it; the caller must not delete it. For 8.25
  // points the height is (82500 * 96 + 360000) / 720000 = 11, passed as -11; the added 360000 is
  // half the divisor and rounds to nearest. If creation fails the handle stays 0 and the next call
  // tries again.
  if (s.handle == 0) {
    // Points to pixels at 96 an inch; a negative height asks for the em size.
    const int height = -static_cast<int>((s.size.int64 * 96 + 72 * 5000) / (72 * 10000));
    s.handle = CreateFontA(height, 0, 0, 0, s.weight, s.italic, s.underline, s.strike,
                           static_cast<DWORD>(s.charset), 0, 0, 0, 0, s.name.c_str());
  }
  return s.handle;
}

// A live view: edits through the returned object change this holder and fire its callback. The
// caller owns the one reference.
IDispatch* CFontHolder::GetFontDispatch() { return new zwin::ocx::FontObject(state_); }

// A snapshot, in contrast to GetFontDispatch: the fields go into a new state, so later edits on
// either side do not reach the other. The caller owns the returned reference.
IDispatch* zwin::ocx::CopyFontObject(const CFontHolder& font) {
  auto copy = std::make_shared<FontState>();
  copy->name = font.GetName();
  copy->size = font.GetSize();
  copy->weight = font.GetWeight();
  copy->charset = font.GetCharset();
  copy->italic = font.GetItalic();
  copy->underline = font.GetUnderline();
  copy->strike = font.GetStrikethrough();
  return new FontObject(std::move(copy));
}

BOOL CFontHolder::SetFontDispatch(IDispatch* font) {
  if (font == nullptr) return FALSE;
  VARIANT name, size, weight, italic, underline, strike, charset;
  // The name is the test of whether this is a font at all. It is read before anything is stored,
  // so a FALSE return leaves the holder unchanged.
  if (!zwin::ocx::read_property(font, DISPID_FONT_NAME, VT_BSTR, name)) return FALSE;
  FontState& s = *state_;
  s.name = zwin::com::ansi_from_bstr(name.bstrVal);
  VariantClear(&name);
  // From here on each property is optional: one that cannot be read or converted leaves the
  // holder's present value. Only values are copied; no reference to the given object is kept.
  if (zwin::ocx::read_property(font, DISPID_FONT_SIZE, VT_R4, size) && size.fltVal > 0)
    s.size.int64 = std::llround(size.fltVal * 10000.0);
  if (zwin::ocx::read_property(font, DISPID_FONT_WEIGHT, VT_I2, weight)) s.weight = weight.iVal;
  if (zwin::ocx::read_property(font, DISPID_FONT_ITAL, VT_BOOL, italic)) s.italic = italic.boolVal != 0;
  if (zwin::ocx::read_property(font, DISPID_FONT_UNDER, VT_BOOL, underline)) s.underline = underline.boolVal != 0;
  if (zwin::ocx::read_property(font, DISPID_FONT_STRIKE, VT_BOOL, strike)) s.strike = strike.boolVal != 0;
  if (zwin::ocx::read_property(font, DISPID_FONT_CHARSET, VT_I2, charset)) s.charset = charset.iVal;
  s.drop_handle();
  return TRUE;
}

std::string CFontHolder::GetName() const { return state_->name; }
void CFontHolder::SetName(const std::string& name) {
  state_->name = name;
  state_->drop_handle();
}
CY CFontHolder::GetSize() const { return state_->size; }
void CFontHolder::SetSize(CY size) {
  // A size of zero or less is ignored without a report, and the current font and handle stay.
  if (size.int64 <= 0) return;
  state_->size = size;
  state_->drop_handle();
}
BOOL CFontHolder::GetBold() const { return state_->weight >= FW_BOLD; }
// Goes through SetWeight, so it replaces a finer weight with 700 or 400 and drops the handle
// there.
void CFontHolder::SetBold(BOOL bold) { SetWeight(bold ? FW_BOLD : 400); }
BOOL CFontHolder::GetItalic() const { return state_->italic; }
void CFontHolder::SetItalic(BOOL italic) {
  state_->italic = italic ? TRUE : FALSE;
  state_->drop_handle();
}
BOOL CFontHolder::GetUnderline() const { return state_->underline; }
void CFontHolder::SetUnderline(BOOL underline) {
  state_->underline = underline ? TRUE : FALSE;
  state_->drop_handle();
}
BOOL CFontHolder::GetStrikethrough() const { return state_->strike; }
void CFontHolder::SetStrikethrough(BOOL strike) {
  state_->strike = strike ? TRUE : FALSE;
  state_->drop_handle();
}
SHORT CFontHolder::GetWeight() const { return state_->weight; }
void CFontHolder::SetWeight(SHORT weight) {
  state_->weight = weight;
  state_->drop_handle();
}
SHORT CFontHolder::GetCharset() const { return state_->charset; }
void CFontHolder::SetCharset(SHORT charset) {
  state_->charset = charset;
  state_->drop_handle();
}
