// COleControl: embedding (IOleObject, IOleControl), in-place activation, the
// control's window and its messages, size and repainting.

#include <cstring>
#include <mutex>

#include "win/handles.h"
#include "win/ocx/control.h"

namespace {

// Runs a control inside a container: it answers the container's embedding calls, creates and
// destroys the child window, and turns window messages into control events. DoVerb leads to
// InPlaceActivate, which passes the control's token to CreateWindowExA; WindowProc stores that
// token in the window and finds the control by it for later messages. From there OnWindowMessage
// tries the control's message map first and FrameworkHandling second. The methods share extent_,
// the size in HIMETRIC, and window_, which is 0 while no window exists and selects the path taken
// for resizing and repainting.
constexpr char kWindowClass[] = "ZwinOleControl";

void register_window_class() {
  static std::once_flag once;
  // Activation can happen many times in a process, while a class name can be registered just once,
  // so later calls pass straight through.
  std::call_once(once, [] {
    WNDCLASSA wc{};
    // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and FrameworkHandling would never
    // reach FireDblClick.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &COleControl::WindowProc;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
  });
}

// Packs the modifiers of a mouse message into bits: 1 for Shift, 2 for Ctrl, 4 for Alt, so Ctrl
// with Alt gives 6. The MK_ flags have no bit for Alt, hence GetKeyState, whose result is negative
// while the key is down.
SHORT shift_state(WPARAM keys) {
  SHORT shift = 0;
  if (keys & MK_SHIFT) shift |= 1;
  if (keys & MK_CONTROL) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

// Key messages carry a key code in wparam instead of MK_ flags, so the three modifiers come from
// the keyboard state. The bits match those of shift_state.
SHORT key_shift_state() {
  SHORT shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

SHORT buttons_of(WPARAM keys) {
  SHORT b = 0;
  if (keys & MK_LBUTTON) b |= 1;
  if (keys & MK_RBUTTON) b |= 2;
  if (keys & MK_MBUTTON) b |= 4;
  return b;
}

}  // namespace

// --- IOleObject ------------------------------------------------------------------

STDMETHODIMP COleControl::Close(DWORD save_option) {
  // Deactivation comes first, so the window is already gone when the container is asked to save.
  // Save options other than OLECLOSE_SAVEIFDIRTY leave changes unsaved here.
  InPlaceDeactivate();
  if (save_option == OLECLOSE_SAVEIFDIRTY && modified_ && client_site_ != nullptr) client_site_->SaveObject();
  return S_OK;
}

STDMETHODIMP COleControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data != nullptr) *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG, HWND parent,
                                 LPCRECT position) {
  switch (verb) {
    case OLEIVERB_PROPERTIES: {
      BOOL shown = FALSE;
      // A C++ exception must not cross the COM boundary, so an override that throws is answered
      // like one that showed nothing.
      try {
        shown = OnProperties(msg, parent, position);
      } catch (...) {
        shown = FALSE;
      }
      return shown ? S_OK : E_NOTIMPL;
    }
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      return InPlaceActivate(site != nullptr ? site : client_site_, parent, position);
    case OLEIVERB_HIDE:
      return InPlaceDeactivate();
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
}

STDMETHODIMP COleControl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs != nullptr) *verbs = nullptr;
  return OLEOBJ_E_NOVERBS;
}

STDMETHODIMP COleControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

STDMETHODIMP COleControl::GetUserType(DWORD, LPOLESTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  const std::string text = GetUserTypeName();
  // OLE_S_USEREG is a success code telling the caller to take the name from the registry, so a
  // caller must still expect a null name.
  if (text.empty()) return OLE_S_USEREG;
  const std::u16string wide = zwin::ansi_to_wide(text);
  // The caller frees this string with CoTaskMemFree, so it has to come from the COM allocator. The
  // extra element holds the terminating zero: a name of 5 characters takes 6 OLECHARs.
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (out == nullptr) return E_OUTOFMEMORY;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
  *name = out;
  return S_OK;
}

STDMETHODIMP COleControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_NOTIMPL;
  if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
  // The comparison has to precede the assignment below. A container that repeats the current size
  // does not make the control dirty.
  if (size->cx != extent_.cx || size->cy != extent_.cy) SetModifiedFlag();
  extent_ = *size;
  return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_NOTIMPL;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP COleControl::Advise(IAdviseSink*, DWORD* connection) {
  if (connection != nullptr) *connection = 0;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise != nullptr) *advise = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetMiscStatus(DWORD aspect, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = aspect == DVASPECT_CONTENT ? GetMiscStatus() : 0;
  return S_OK;
}

// --- IOleControl --------------------------------------------------------------

STDMETHODIMP COleControl::OleControlPart::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) return E_POINTER;
  // cb is the caller's own field and survives the clearing; the zeroed rest reports that there are
  // no accelerators.
  const ULONG cb = info->cb;
  *info = CONTROLINFO{};
  info->cb = cb;
  return S_OK;
}

STDMETHODIMP COleControl::OleControlPart::OnAmbientPropertyChange(DISPID id) {
  // The handler may lead the container to drop its last reference; this one keeps the owner alive
  // until the call is over.
  owner_.AddRef();
  try {
    owner_.OnAmbientPropertyChange(id);
  } catch (...) {
    // The container's notification cannot fail.
  }
  owner_.Release();
  return S_OK;
}

STDMETHODIMP COleControl::OleControlPart::FreezeEvents(BOOL freeze) {
  // Freezes nest, so events resume when the count is back at zero. An unmatched unfreeze would
  // take it from 0 to -1 and cancel the next freeze, which the clamp prevents.
  owner_.freeze_events_ += freeze ? 1 : -1;
  if (owner_.freeze_events_ < 0) owner_.freeze_events_ = 0;
  return S_OK;
}

// --- In-place activation --------------------------------------------------------

HRESULT COleControl::InPlaceActivate(IOleClientSite* site, HWND parent, LPCRECT position) {
  // An active control keeps its window: a second activation changes its rectangle at most.
  if (window_ != 0) return position != nullptr ? SetObjectRects(position, position) : S_OK;
  // An in-place site already held takes precedence; the site argument is queried just when there
  // is none.
  IOleInPlaceSite* in_place = in_place_site_;
  if (in_place == nullptr && site != nullptr &&
      FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place))))
    return E_NOINTERFACE;
  if (in_place == nullptr) return E_NOINTERFACE;
  if (in_place != in_place_site_) {
    if (in_place_site_ != nullptr) in_place_site_->Release();
    in_place_site_ = in_place;  // the reference QueryInterface gave
  }
  // S_FALSE is a success code that means no here, so the test is against S_OK and not SUCCEEDED.
  if (in_place->CanInPlaceActivate() != S_OK) return E_FAIL;
  in_place->OnInPlaceActivate();
  // The rectangle has three sources in rising priority: the stored extent, what GetWindowContext
  // fills in, and the position the caller passed.
  RECT where{0, 0, HimetricToPixels(extent_.cx), HimetricToPixels(extent_.cy)};
  RECT clip = where;
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof info;
  if (SUCCEEDED(in_place->GetWindowContext(&frame, &document, &where, &clip, &info))) {
    // Nothing below uses the frame or document window, so the references GetWindowContext handed
    // over are dropped at once.
    if (frame != nullptr) reinterpret_cast<IUnknown*>(frame)->Release();
    if (document != nullptr) reinterpret_cast<IUnknown*>(document)->Release();
  }
  if (position != nullptr) where = *position;
  if (parent == 0) in_place->GetWindow(&parent);
  if (parent == 0) return E_FAIL;

  register_window_class();
  CREATESTRUCTA cs{};
  cs.lpCreateParams = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(token_));
  cs.hwndParent = parent;
  cs.x = where.left;
  cs.y = where.top;
  cs.cx = where.right - where.left;
  cs.cy = where.bottom - where.top;
  cs.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  cs.lpszClass = kWindowClass;
  cs.lpszName = "";
  BOOL go = FALSE;
  try {
    // The override may change position, size or style before the window exists, or veto it by
    // returning FALSE. The token is passed again in the CreateWindowExA call, so a change to
    // lpCreateParams has no effect.
    go = PreCreateWindow(cs);
  } catch (...) {
    go = FALSE;
  }
  if (!go) return E_FAIL;
  // Creation runs WindowProc and the control's handlers before it returns; this reference keeps
  // the object alive meanwhile.
  AddRef();
  HWND made = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                              cs.hwndParent, cs.hMenu, cs.hInstance,
                              reinterpret_cast<LPVOID>(static_cast<uintptr_t>(token_)));
  Release();
  if (made == 0) {
    window_ = 0;
    in_place->OnInPlaceDeactivate();
    return E_FAIL;
  }
  window_ = made;
  // Taken from cs and not from where, since PreCreateWindow may have changed the size.
  extent_ = SIZEL{PixelsToHimetric(cs.cx), PixelsToHimetric(cs.cy)};
  if (!enabled_) EnableWindow(window_, FALSE);
  return S_OK;
}

STDMETHODIMP COleControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = window_;
  return window_ != 0 ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::InPlaceDeactivate() {
  if (window_ == 0) return S_OK;
  // Destroying the window and notifying the site both run code that may release the control, so
  // this reference is held until the last member access.
  AddRef();
  HWND gone = window_;
  DestroyWindow(gone);
  window_ = 0;
  if (in_place_site_ != nullptr) in_place_site_->OnInPlaceDeactivate();
  Release();
  return S_OK;
}

// The clipping rectangle is ignored. extent_ is updated even without a window, so a later
// activation starts from this size; a left of 10 and a right of 110 give a width of 100 pixels.
STDMETHODIMP COleControl::SetObjectRects(LPCRECT position, LPCRECT) {
  if (position == nullptr) return E_POINTER;
  const LONG cx = position->right - position->left, cy = position->bottom - position->top;
  if (cx < 0 || cy < 0) return E_INVALIDARG;
  extent_ = SIZEL{PixelsToHimetric(cx), PixelsToHimetric(cy)};
  if (window_ != 0) MoveWindow(window_, position->left, position->top, cx, cy, TRUE);
  return S_OK;
}

// --- Size and repainting -------------------------------------------------------

void COleControl::GetControlSize(int* cx, int* cy) {
  if (cx != nullptr) *cx = HimetricToPixels(extent_.cx);
  if (cy != nullptr) *cy = HimetricToPixels(extent_.cy);
}

void COleControl::SetInitialSize(int cx, int cy) {
  if (cx < 0 || cy < 0) return;
  extent_ = SIZEL{PixelsToHimetric(cx), PixelsToHimetric(cy)};
}

BOOL COleControl::SetControlSize(int cx, int cy) {
  if (cx < 0 || cy < 0) return FALSE;
  int old_cx = 0, old_cy = 0;
  GetControlSize(&old_cx, &old_cy);
  extent_ = SIZEL{PixelsToHimetric(cx), PixelsToHimetric(cy)};
  // The comparison is in pixels, the caller's unit, against the size read before extent_ was
  // replaced.
  if (old_cx != cx || old_cy != cy) SetModifiedFlag();
  if (window_ != 0 && in_place_site_ != nullptr) {
    // OnPosRectChange takes the parent's client coordinates while GetWindowRect gives screen ones,
    // so the corner is converted and the new size added to it. The window is not moved here: the
    // container decides and answers through SetObjectRects.
    RECT r{};
    GetWindowRect(window_, &r);
    POINT origin{r.left, r.top};
    ScreenToClient(GetParent(window_), &origin);
    RECT wanted{origin.x, origin.y, origin.x + cx, origin.y + cy};
    in_place_site_->OnPosRectChange(&wanted);
  } else if (client_site_ != nullptr) {
    client_site_->RequestNewObjectLayout();
  }
  return TRUE;
}

void COleControl::InvalidateControl(const RECT* rect) {
  if (window_ != 0) {
    InvalidateRect(window_, rect, TRUE);
  } else if (client_site_ != nullptr) {
    // Without a window the container draws the control: it lays it out and
    // draws it again.
    client_site_->RequestNewObjectLayout();
  }
}

void COleControl::Refresh() {
  InvalidateControl();
  // UpdateWindow sends WM_PAINT at once if an area is invalid, so the drawing is done before
  // Refresh returns.
  if (window_ != 0) UpdateWindow(window_);
}

BOOL COleControl::OnProperties(MSG*, HWND, LPCRECT) {
  return control_site_ != nullptr && SUCCEEDED(control_site_->ShowPropertyFrame());
}

BOOL COleControl::PreCreateWindow(CREATESTRUCTA&) { return TRUE; }

int COleControl::OnCreate(LPCREATESTRUCTA) { return 0; }

// --- The control's window ---------------------------------------------------------

LRESULT CALLBACK COleControl::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Windows sends some messages before WM_NCCREATE; they read zero here, because the token is
  // stored further down.
  DWORD token = static_cast<DWORD>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lparam);
    token = cs != nullptr ? static_cast<DWORD>(reinterpret_cast<uintptr_t>(cs->lpCreateParams)) : 0;
    SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(token));
  }
  // The window names its control by token: a control that is gone is found
  // no more, and its window gets the default handling.
  auto* control = zwin::resolve<COleControl>(token, zwin::ocx::kControlTokenKind);
  if (control == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  // Set this early so that handlers running during creation, OnCreate among them, already see
  // window_; InPlaceActivate assigns it only after CreateWindowExA returns.
  if (message == WM_NCCREATE) control->window_ = window;
  control->AddRef();
  LRESULT result = control->OnWindowMessage(window, message, wparam, lparam);
  // WM_NCDESTROY is the last message a window gets, so the link is cut on both sides. The
  // comparison leaves window_ alone if it names another window by now.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (control->window_ == window) control->window_ = 0;
  }
  control->Release();
  return result;
}

LRESULT COleControl::OnWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handling one message can send another before it returns, so the current messages form a stack,
  // and Default finds the innermost one on top.
  messages_.push_back({window, message, wparam, lparam});
  LRESULT result = 0;
  bool handled = false;
  for (const zwin::ocx::MessageEntry& entry : GetMessageMap()) {
    // The first entry with a handler wins, and later entries for the same message are not tried.
    // Its handler can call Default to get the framework's handling as well.
    if (entry.message == message && entry.handler != nullptr) {
      result = entry.handler(*this, wparam, lparam);
      handled = true;
      break;
    }
  }
  if (!handled) result = FrameworkHandling(window, message, wparam, lparam);
  messages_.pop_back();
  return result;
}

LRESULT COleControl::Default() {
  if (messages_.empty()) return 0;
  // Copied, because the handling may push and pop further messages while these values are in use.
  const CurrentMessage m = messages_.back();
  return FrameworkHandling(m.window, m.message, m.wparam, m.lparam);
}

LRESULT COleControl::FrameworkHandling(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The cast to SHORT keeps the sign: with the mouse captured left of the window, a low word of
  // 0xFFFB means -5, not 65531. The values have meaning for mouse messages alone.
  const OLE_XPOS_PIXELS x = static_cast<SHORT>(LOWORD(lparam));
  const OLE_YPOS_PIXELS y = static_cast<SHORT>(HIWORD(lparam));
  switch (message) {
    case WM_CREATE: {
      int answer = -1;
      try {
        answer = OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lparam));
      } catch (...) {
        answer = -1;
      }
      // An answer of -1 makes Windows destroy the window and CreateWindowExA return 0, which
      // InPlaceActivate reports as E_FAIL.
      return answer;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      RECT client{};
      GetClientRect(window, &client);
      try {
        OnDraw(dc, client, ps.rcPaint);
      } catch (...) {
        // Drawing reports its own failures; the window stays painted.
      }
      // Reached even when OnDraw throws, since BeginPaint must be paired with EndPaint.
      EndPaint(window, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      FireMouseDown(message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4, shift_state(wparam), x, y);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      FireMouseUp(message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4, shift_state(wparam), x, y);
      // Click follows MouseUp and comes from the left button alone.
      if (message == WM_LBUTTONUP) FireClick();
      return 0;
    case WM_LBUTTONDBLCLK:
      FireDblClick();
      return 0;
    case WM_MOUSEMOVE:
      FireMouseMove(buttons_of(wparam), shift_state(wparam), x, y);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      USHORT key = static_cast<USHORT>(wparam);
      if (message == WM_KEYDOWN) {
        FireKeyDown(&key, key_shift_state());
      } else {
        FireKeyUp(&key, key_shift_state());
      }
      return 0;
    }
    case WM_CHAR: {
      USHORT key = static_cast<USHORT>(wparam);
      FireKeyPress(&key);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}
