// The form: its window, its sites in order, its mode, its text form and its
// picture.

#include <algorithm>
#include <mutex>

#include "site.h"
#include "win/ui/picture.h"

namespace zv::container {
namespace {

constexpr char kFormClass[] = "ZvContainerForm";

void register_form_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Form::WindowProc;
    wc.lpszClassName = kFormClass;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassA(&wc);
  });
}

bool valid_site_name(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// The form's window names its form by a token of the handle table.
constexpr uint32_t kFormKind = ZWIN_KIND_FORM;

}  // namespace

// The form's IOleContainer.
class Form::Container final : public IOleContainer {
 public:
  explicit Container(Form* form) : form_(form) {}
  void forget() { form_ = nullptr; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IParseDisplayName || iid == IID_IOleContainer) {
      *out = static_cast<IOleContainer*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG* eaten, IMoniker** moniker) override {
    if (eaten != nullptr) *eaten = 0;
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumObjects(DWORD, IEnumUnknown** objects) override {
    if (objects == nullptr) return E_POINTER;
    std::vector<IUnknown*> all;
    if (form_ != nullptr) {
      for (Site* s : form_->sites()) {
        if (s->unknown() != nullptr) all.push_back(s->unknown());
      }
    }
    *objects = zwin::com::make_enum_unknown(all);
    return S_OK;
  }
  STDMETHODIMP LockContainer(BOOL) override { return S_OK; }

 private:
  std::atomic<ULONG> refs_{1};
  Form* form_;
};

Form::Form(int width, int height) : container_(new Container(this)) {
  make_window(0, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, width, height);
}

Form::Form(HWND parent, int width, int height) : container_(new Container(this)) {
  make_window(parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, width, height);
}

void Form::make_window(HWND parent, DWORD style, int width, int height) {
  register_form_class();
  window_ = CreateWindowExA(0, kFormClass, "Form", style, 0, 0, width, height, parent, 0, 0, nullptr);
  if (window_ != 0) {
    const HANDLE token = zwin_handle_register(kFormKind, this);
    SetWindowLongPtrA(window_, GWLP_USERDATA, static_cast<LONG_PTR>(token));
  }
}

Form::~Form() {
  remove_all();
  if (window_ != 0) {
    const HANDLE token = static_cast<HANDLE>(GetWindowLongPtrA(window_, GWLP_USERDATA));
    zwin_handle_unregister(token, kFormKind);
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  container_->forget();
  container_->Release();
}

IOleContainer* Form::container() { return container_; }

void Form::invalidate(const RECT& rect) {
  if (window_ != 0) InvalidateRect(window_, &rect, TRUE);
}

void Form::deliver(const Event& event) {
  if (handler_) handler_(event);
}

void Form::show(Site& site) {
  const DWORD misc = site.misc_status();
  if (user_mode_ && (misc & OLEMISC_INVISIBLEATRUNTIME) != 0) {
    site.activate(FALSE);
  } else {
    site.activate(user_mode_ && (misc & OLEMISC_ACTIVATEWHENVISIBLE) != 0);
  }
  invalidate(site.rect());
}

void Form::set_user_mode(BOOL run) {
  run = run ? TRUE : FALSE;
  if (run == user_mode_) return;
  user_mode_ = run;
  // Sites removed by a control's own reaction are not visited afterwards.
  std::vector<Site*> current = sites_;
  for (Site* s : current) s->AddRef();
  for (Site* s : current) {
    if (s->form() == nullptr) continue;
    s->user_mode_changed();
    if (s->form() != nullptr) show(*s);
  }
  for (Site* s : current) s->Release();
  if (window_ != 0) InvalidateRect(window_, nullptr, TRUE);
}

HRESULT Form::create(const std::string& name, const std::string& progid, const RECT& rect,
                     const std::vector<Property>* bag) {
  if (!valid_site_name(name)) return E_INVALIDARG;
  for (Site* s : sites_) {
    if (s->name() == name) return E_INVALIDARG;
  }
  if (rect.right < rect.left || rect.bottom < rect.top) return E_INVALIDARG;
  const std::u16string wide = zwin::ansi_to_wide(progid);
  CLSID clsid{};
  if (HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid); FAILED(hr)) return hr;
  IUnknown* control = nullptr;
  if (HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&control));
      FAILED(hr))
    return hr;
  auto* site = new Site(*this, name, rect);
  const HRESULT hr = site->attach(control, bag);
  control->Release();
  if (FAILED(hr)) {
    site->detach();
    site->Release();
    return hr;
  }
  sites_.push_back(site);
  show(*site);
  return S_OK;
}

BOOL Form::remove(const std::string& name) {
  auto it = std::find_if(sites_.begin(), sites_.end(), [&](Site* s) { return s->name() == name; });
  if (it == sites_.end()) return FALSE;
  Site* site = *it;
  sites_.erase(it);
  site->detach();
  site->Release();
  return TRUE;
}

void Form::remove_all() {
  while (!sites_.empty()) remove(sites_.back()->name());
}

BOOL Form::move(const std::string& name, const RECT& rect) {
  for (Site* s : sites_) {
    if (s->name() != name) continue;
    s->AddRef();
    s->OnPosRectChange(&rect);
    s->Release();
    return TRUE;
  }
  return FALSE;
}

IDispatch* Form::control(const std::string& name) const {
  for (Site* s : sites_) {
    if (s->name() == name && s->dispatch() != nullptr) {
      s->dispatch()->AddRef();
      return s->dispatch();
    }
  }
  return nullptr;
}

IDispatch* Form::extended(const std::string& name) const {
  for (Site* s : sites_) {
    if (s->name() == name && s->extended() != nullptr) {
      s->extended()->AddRef();
      return s->extended();
    }
  }
  return nullptr;
}

std::vector<std::string> Form::names() const {
  std::vector<std::string> out;
  for (Site* s : sites_) out.push_back(s->name());
  return out;
}

BOOL Form::rect_of(const std::string& name, RECT* rect) const {
  for (Site* s : sites_) {
    if (s->name() == name) {
      if (rect != nullptr) *rect = s->rect();
      return TRUE;
    }
  }
  return FALSE;
}

std::string Form::save_text() {
  FormText form;
  for (Site* s : sites_) {
    ControlText c;
    c.name = s->name();
    LPOLESTR progid = nullptr;
    CLSID clsid{};
    if (auto* persist = static_cast<IPersist*>(nullptr);
        SUCCEEDED(s->unknown()->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)))) {
      persist->GetClassID(&clsid);
      persist->Release();
    }
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progid))) {
      c.progid = zwin::wide_to_ansi(std::u16string_view(progid));
      CoTaskMemFree(progid);
    }
    const RECT& r = s->rect();
    c.left = r.left;
    c.top = r.top;
    c.width = r.right - r.left;
    c.height = r.bottom - r.top;
    s->save(c.properties);
    form.controls.push_back(std::move(c));
  }
  return form_to_text(form);
}

HRESULT Form::load_text(std::string_view text, std::string* error) {
  std::variant<FormText, ParseError> parsed = parse_form_text(text);
  if (const auto* e = std::get_if<ParseError>(&parsed)) {
    if (error != nullptr) *error = "line " + std::to_string(e->line) + ": " + e->message;
    return E_INVALIDARG;
  }
  const FormText& form = std::get<FormText>(parsed);
  remove_all();
  for (const ControlText& c : form.controls) {
    const RECT r{c.left, c.top, c.left + c.width, c.top + c.height};
    if (HRESULT hr = create(c.name, c.progid, r, &c.properties); FAILED(hr)) {
      // A form loads whole or not at all.
      remove_all();
      if (error != nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        *error = "control " + c.name + " (" + c.progid + "): " + code;
      }
      return hr;
    }
  }
  return S_OK;
}

BOOL Form::save_png(const std::string& path) {
  if (window_ == 0) return FALSE;
  zwin::ui::Picture picture;
  for (int pass = 0; pass < 3; ++pass) {
    const unsigned before = layouts_;
    if (!zwin::ui::render_window(window_, &picture)) return FALSE;
    if (layouts_ == before) break;
  }
  return zwin::ui::save_png(picture, path);
}

void Form::paint(HDC dc) {
  RECT client{};
  GetClientRect(window_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  std::vector<Site*> current = sites_;
  for (Site* s : current) s->AddRef();
  for (Site* s : current) {
    if (s->form() == nullptr || s->in_place()) continue;
    if (user_mode_ && (s->misc_status() & OLEMISC_INVISIBLEATRUNTIME) != 0) continue;
    s->draw(dc);
  }
  for (Site* s : current) s->Release();
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const HANDLE token = static_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_USERDATA));
  Form* form = zwin::resolve<Form>(token, kFormKind);
  if (form != nullptr && message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    form->paint(dc);
    EndPaint(window, &ps);
    return 0;
  }
  if (form != nullptr && message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace zv::container
