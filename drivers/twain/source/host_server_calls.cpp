// The server calls over the link's dispatch connections: the server object
// and the scan control, by dispatch id.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_source.h"
#include "server_calls.h"
#include "win/com/automation.h"
#include "win/com/remote.h"

namespace zivrads {

namespace {

// Dispatch ids of the server object.
constexpr DISPID kSetPageCount = 0x60030074;
constexpr DISPID kShowUI = 0x60030066;
constexpr DISPID kHideUI = 0x60030067;
constexpr DISPID kGetHWND = 0x60030069;
constexpr DISPID kScanWithoutUI = 0x6003006B;

// Dispatch ids of the scan control's properties.
enum ScanProperty : DISPID {
  kUnit = 2,
  kAction = 3,
  kScanDpi = 27,
  kScanDuplex = 29,
  kScanDuplexCap = 30,
  kScanSideMode = 40,
  kScanSizeLength = 41,
  kScanSizeWidth = 42,
  kScanSizePixels = 43,
  kIOStgFlt = 55,
  kIOWriteMode = 60,
  kDeviceBusy = 67,
  kDevicePickingRect = 69,
  kDevicePickingPixels = 70,
  kDevicePickingTop = 71,
  kDevicePickingLeft = 72,
  kDevicePickingWidth = 73,
  kDevicePickingHeight = 74,
};

// A failed call of the other side.
struct AutomationFailure : std::runtime_error {
  // Carries the other side's description when it gave one. Apart from WritePickingRect, which
  // swallows it, the calls below let it pass to their caller.
  explicit AutomationFailure(const std::string& what) : std::runtime_error(what) {}
};

// A variant that clears itself.
struct Value {
  // Getters convert the variant in place and copy the number out before the destructor clears it,
  // so results such as strings or objects are released even when the conversion throws.
  VARIANT v;
  Value() { VariantInit(&v); }
  ~Value() { VariantClear(&v); }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
};

VARIANT make_i4(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT make_bool(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT make_r4(float value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R4;
  v.fltVal = value;
  return v;
}

VARIANT make_text(const char* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // The BSTR is newly allocated and belongs to the variant. Passing the variant to invoke hands it
  // over, so callers do not clear it themselves. A null text is sent as an empty string.
  v.bstrVal = zwin::com::bstr_from_ansi(text != nullptr ? text : "");
  return v;
}

IDispatch* connection(const DispatchLink& link) {
  // Turns a missing link into the same exception as a failed call, so callers handle both in one
  // way.
  if (link.dispatch == nullptr) throw AutomationFailure("no connection to the scanning server");
  return link.dispatch;
}

// One Invoke; `args` in the order the caller writes them (reversed for
// DISPPARAMS), each cleared afterwards.
void invoke(IDispatch* target, DISPID id, WORD kind, VARIANT* args, UINT count, VARIANT* result) {
  // DISPPARAMS expects the last argument first: ScanWithoutUI's file name and batch flag go out as
  // flag, then file name. The copy is shallow, so clearing these elements releases the caller's
  // strings, and the caller's array must not be used or cleared afterwards.
  std::vector<VARIANT> reversed(args, args + count);
  std::reverse(reversed.begin(), reversed.end());
  // A property put must name its value argument DISPID_PROPERTYPUT. Gets and method calls pass no
  // named arguments.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), kind == DISPATCH_PROPERTYPUT ? &put : nullptr, count,
                    kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
  EXCEPINFO exception{};
  UINT arg_error = 0;
  const HRESULT hr = target->Invoke(id, IID_NULL, 0, kind, &params, result, &exception, &arg_error);
  for (VARIANT& a : reversed) VariantClear(&a);
  std::string description;
  // The description is copied before its BSTR is freed. The three strings belong to the caller of
  // Invoke, and SysFreeString accepts null for those not filled in. The throw comes last so that
  // nothing is left unreleased.
  if (exception.bstrDescription != nullptr) description = zwin::com::ansi_from_bstr(exception.bstrDescription);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) throw AutomationFailure(description.empty() ? "call failed " + std::to_string(hr) : description);
}

int32_t get_i4(IDispatch* target, DISPID id) {
  Value result;
  invoke(target, id, DISPATCH_PROPERTYGET, nullptr, 0, &result.v);
  if (VariantChangeType(&result.v, &result.v, 0, VT_I4) != S_OK) throw AutomationFailure("type mismatch");
  return result.v.lVal;
}

// Goes through VT_I4, where VARIANT_TRUE becomes -1, so the test is for nonzero and not for 1.
bool get_bool(IDispatch* target, DISPID id) { return get_i4(target, id) != 0; }

float get_r4(IDispatch* target, DISPID id) {
  Value result;
  invoke(target, id, DISPATCH_PROPERTYGET, nullptr, 0, &result.v);
  if (VariantChangeType(&result.v, &result.v, 0, VT_R4) != S_OK) throw AutomationFailure("type mismatch");
  return result.v.fltVal;
}

void put(IDispatch* target, DISPID id, VARIANT value) { invoke(target, id, DISPATCH_PROPERTYPUT, &value, 1, nullptr); }

// TW_FIX32 from a float: rounded half away from zero.
TW_FIX32 to_fix32(double x) {
  // Zero, infinities and NaN all become 0, which keeps non-finite values away from the integer
  // cast.
  if (x == 0.0 || !std::isfinite(x)) return TW_FIX32{0, 0};
  // The cast truncates, so adding half with the value's sign rounds to the nearest 1/65536. 8.5
  // gives 557056, which splits into Whole 8 and Frac 32768. -1.25 gives -81920, which splits into
  // Whole -2 and Frac 49152: the fraction always counts upward from Whole, and from_fix32 adds it
  // back as -2 + 0.75.
  const auto v = static_cast<int32_t>(x * 65536.0 + (x < 0 ? -0.5 : 0.5));
  return TW_FIX32{static_cast<TW_INT16>(v >> 16), static_cast<TW_UINT16>(v & 0xFFFF)};
}

double from_fix32(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

constexpr double kInchesPerCentimetre = 0.3937007874015748;

// A length of the control (pixels, or inches or centimetres by `metric`)
// in the TWAIN unit at `dpi`; false for a unit without a conversion.
bool to_twain_unit(double value, bool pixels, bool metric, TW_UINT16 unit, int16_t dpi, double* out) {
  // Pixel lengths lose any fraction first, then are divided by the resolution: 850 pixels at 100
  // dpi are 8.5 inches or 21.59 centimetres.
  if (pixels) {
    const double whole = std::trunc(value);
    if (unit == TWUN_PIXELS) return *out = whole, true;
    // Without a resolution the division is impossible, so inches and centimetres report 0 and
    // still count as converted. Any other unit is refused.
    if (dpi == 0) return *out = 0, unit == TWUN_INCHES || unit == TWUN_CENTIMETERS;
    if (unit == TWUN_INCHES) return *out = whole / dpi, true;
    if (unit == TWUN_CENTIMETERS) return *out = whole * 2.54 / dpi, true;
    return false;
  }
  if (unit == TWUN_INCHES) return *out = metric ? value * kInchesPerCentimetre : value, true;
  if (unit == TWUN_CENTIMETERS) return *out = metric ? value : value * 2.54, true;
  // Physical lengths become whole pixels by truncation, not rounding: 8.5 inches at 100 dpi are
  // 850. Centimetres pass through inches first.
  if (unit == TWUN_PIXELS) return *out = std::trunc(metric ? value * dpi * kInchesPerCentimetre : value * dpi), true;
  return false;
}

class LinkCalls final : public ServerCalls {
 public:
  // Must run before any other call, since each one reads its connection through source_. The
  // pointer is not owned, so the source has to outlive the calls made on it.
  void Bind(CDataSource& source) { source_ = &source; }

  void SetPageCount(int32_t how_many) override {
    VARIANT a = make_i4(how_many);
    invoke(server(), kSetPageCount, DISPATCH_METHOD, &a, 1, nullptr);
  }
  void ShowUI(const char* file_name) override {
    VARIANT a = make_text(file_name);
    invoke(server(), kShowUI, DISPATCH_METHOD, &a, 1, nullptr);
  }
  int32_t ScanWithoutUI(const char* file_name, bool batch_mode) override {
    VARIANT a[2] = {make_text(file_name), make_bool(batch_mode)};
    Value result;
    invoke(server(), kScanWithoutUI, DISPATCH_METHOD, a, 2, &result.v);
    // A result that cannot be read as a number counts as 0 here, while GetHWND throws in the same
    // case. A failed call still throws.
    return VariantChangeType(&result.v, &result.v, 0, VT_I4) == S_OK ? result.v.lVal : 0;
  }
  int32_t GetHWND() override {
    Value result;
    invoke(server(), kGetHWND, DISPATCH_METHOD, nullptr, 0, &result.v);
    if (VariantChangeType(&result.v, &result.v, 0, VT_I4) != S_OK) throw AutomationFailure("type mismatch");
    return result.v.lVal;
  }
  void HideUI() override { invoke(server(), kHideUI, DISPATCH_METHOD, nullptr, 0, nullptr); }
  bool ServerAlive() override {
    // Reads the link directly instead of through server(), so a missing connection answers false
    // and does not throw.
    IDispatch* d = source_->server_links.server.dispatch;
    return d != nullptr && CoIsHandlerConnected(d) != FALSE;
  }

  bool DeviceBusy() override { return get_bool(control(), kDeviceBusy); }
  void SetAction(int32_t action) override { put(control(), kAction, make_i4(action)); }
  void SetIOWriteMode(int32_t mode) override { put(control(), kIOWriteMode, make_i4(mode)); }
  void SetIOStgFlt(const char* filter) override { put(control(), kIOStgFlt, make_text(filter)); }
  uint32_t ScanDpi() override { return static_cast<uint32_t>(get_i4(control(), kScanDpi)); }
  bool ScanDuplexCap() override { return get_bool(control(), kScanDuplexCap); }
  bool ScanDuplex() override { return get_bool(control(), kScanDuplex); }
  void SetScanSideMode(int32_t side) override { put(control(), kScanSideMode, make_i4(side)); }
  TW_UINT16 CurrentUnit() override {
    // The pixel flag takes precedence over the unit property, which is read only when sizes are
    // not in pixels. There, nonzero means centimetres and 0 means inches.
    if (get_bool(control(), kScanSizePixels)) return TWUN_PIXELS;
    return get_i4(control(), kUnit) != 0 ? TWUN_CENTIMETERS : TWUN_INCHES;
  }
  void CurrentFrame(int32_t side, TW_FRAME* frame, TW_UINT16 unit, int32_t dpi) override;
  void WritePickingRect(const TW_FRAME& frame, int32_t side) override;

 private:
  // The link is looked up again on every call, so a connection replaced in the source takes effect
  // at the next call.
  IDispatch* server() { return connection(source_->server_links.server); }
  IDispatch* control() { return connection(source_->server_links.scan_control); }
  // Writes the four edges converted to the unit; nothing for a unit
  // without a conversion.
  void fill_frame(TW_FRAME* frame, const double edges[4], bool pixels, TW_UINT16 unit, int32_t dpi);

  CDataSource* source_ = nullptr;
};

void LinkCalls::fill_frame(TW_FRAME* frame, const double edges[4], bool pixels, TW_UINT16 unit, int32_t dpi) {
  // The unit property matters only for physical lengths, so pixel edges skip that extra call to
  // the control.
  const bool metric = !pixels && get_i4(control(), kUnit) != 0;
  double out[4];
  for (int i = 0; i < 4; ++i) {
    // All four edges are converted before the first is stored, so an unsupported unit leaves the
    // caller's frame untouched and never half written.
    if (!to_twain_unit(edges[i], pixels, metric, unit, static_cast<int16_t>(dpi), &out[i])) return;
  }
  frame->Left = to_fix32(out[0]);
  frame->Top = to_fix32(out[1]);
  frame->Right = to_fix32(out[2]);
  frame->Bottom = to_fix32(out[3]);
}

void LinkCalls::CurrentFrame(int32_t side, TW_FRAME* frame, TW_UINT16 unit, int32_t dpi) {
  // The side is selected before the rectangle is read, and it stays selected afterwards, which
  // later users of the control will see.
  SetScanSideMode(side);
  const double left = get_r4(control(), kDevicePickingLeft);
  const double top = get_r4(control(), kDevicePickingTop);
  // The control gives a position and a size, while TWAIN wants edges: left 1 and width 6 give
  // right 7.
  const double right = left + get_r4(control(), kDevicePickingWidth);
  const double bottom = top + get_r4(control(), kDevicePickingHeight);
  // An all-zero rectangle is taken as no selection, and the frame becomes the full scan size from
  // the origin. That size has its own pixel flag, separate from the one for the picking values.
  if (left == 0 && top == 0 && right == 0 && bottom == 0) {
    const double size[4] = {0, 0, get_r4(control(), kScanSizeWidth), get_r4(control(), kScanSizeLength)};
    fill_frame(frame, size, get_bool(control(), kScanSizePixels), unit, dpi);
    return;
  }
  const double edges[4] = {left, top, right, bottom};
  fill_frame(frame, edges, get_bool(control(), kDevicePickingPixels), unit, dpi);
}

void LinkCalls::WritePickingRect(const TW_FRAME& frame, int32_t side) {
  const double left = from_fix32(frame.Left);
  const double top = from_fix32(frame.Top);
  try {
    // The connection is fetched inside the try, so a missing scan control is ignored just like a
    // refused property. The puts run one by one, and a failure skips the rest while the earlier
    // ones stay in effect.
    IDispatch* c = control();
    put(c, kScanSideMode, make_i4(side));
    put(c, kDevicePickingRect, make_bool(true));
    put(c, kDevicePickingTop, make_r4(static_cast<float>(top)));
    put(c, kDevicePickingLeft, make_r4(static_cast<float>(left)));
    // Edges turn back into a size, the reverse of CurrentFrame: left 1 and right 7.5 give width
    // 6.5. No unit conversion happens here, so the frame must already be in the unit the control
    // expects.
    put(c, kDevicePickingWidth, make_r4(static_cast<float>(from_fix32(frame.Right) - left)));
    put(c, kDevicePickingHeight, make_r4(static_cast<float>(from_fix32(frame.Bottom) - top)));
  } catch (const AutomationFailure&) {
    // A rectangle the control refuses is left as the control has it.
  }
}

}  // namespace

ServerCalls& LinkServerCalls(CDataSource& source) {
  // One object serves every caller. A later call with another source rebinds it, and references
  // returned earlier then act on that new source too.
  static LinkCalls calls;
  calls.Bind(source);
  return calls;
}

}  // namespace zivrads
