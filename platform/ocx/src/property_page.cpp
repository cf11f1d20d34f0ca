// The empty property page.

#include "win/ocx/property_page.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "win/codepage.h"
#include "win/com/activation.h"
#include "win/com/ole_control.h"
#include "win/user.h"

namespace zwin::ocx {
namespace {

// The page area a frame gives an empty page: a small page's size, in pixels.
constexpr SIZE kPageSize = {375, 100};

// A property page whose whole display is one blank STATIC child window. The frame calls Activate
// to create that window, Show and Move to display and place it, and Deactivate to destroy it;
// window_ is 0 outside that span, and calls that need the window then answer E_UNEXPECTED. The
// object lives by its reference count and holds a reference on each object given to SetObjects.
class EmptyPage final : public IPropertyPage {
 public:
  explicit EmptyPage(std::string title) : title_(std::move(title)) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPropertyPage) {
      *out = static_cast<IPropertyPage*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // The new count is copied to a local because refs_ is gone once the object has deleted itself.
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Nothing on the page ever calls its site, so it keeps none.
  STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
  // One window at a time: a second Activate without Deactivate is refused. The window is created
  // without WS_VISIBLE, so it stays hidden until Show.
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    if (rect == nullptr) return E_POINTER;
    if (window_ != 0) return E_UNEXPECTED;
    window_ = CreateWindowExA(0, "STATIC", "", WS_CHILD, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, parent, 0, 0, nullptr);
    return window_ != 0 ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP Deactivate() override {
    if (window_ == 0) return E_UNEXPECTED;
    DestroyWindow(window_);
    // Zeroing the handle lets Activate run again and keeps the destructor from destroying the
    // window twice.
    window_ = 0;
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (info == nullptr) return E_POINTER;
    const std::u16string wide = zwin::ansi_to_wide(title_);
    // The title comes from the COM task allocator because the caller frees it with CoTaskMemFree.
    // The extra unit holds the terminator: a four-letter title takes 5 units, 10 bytes. Allocating
    // before info is filled leaves info untouched on failure.
    auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (title == nullptr) return E_OUTOFMEMORY;
    std::memcpy(title, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    info->cb = sizeof *info;
    info->pszTitle = title;
    info->size = kPageSize;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  // The objects the frame edits; the page keeps them and reads nothing.
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    // A count of 0 with a null array is valid and just empties the kept set.
    if (count > 0 && objects == nullptr) return E_POINTER;
    // The whole array is checked before the old set is released, so a null entry leaves the page
    // as it was.
    for (ULONG i = 0; i < count; ++i) {
      if (objects[i] == nullptr) return E_POINTER;
    }
    release_objects();
    for (ULONG i = 0; i < count; ++i) {
      objects[i]->AddRef();
      objects_.push_back(objects[i]);
    }
    return S_OK;
  }
  STDMETHODIMP Show(UINT show) override {
    if (window_ == 0) return E_UNEXPECTED;
    ShowWindow(window_, static_cast<int>(show));
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    if (rect == nullptr) return E_POINTER;
    if (window_ == 0) return E_UNEXPECTED;
    // MoveWindow wants a width and height, not edges: left 10 and right 385 give 375.
    MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  // Private, so the object can end only through Release.
  ~EmptyPage() {
    if (window_ != 0) DestroyWindow(window_);
    release_objects();
  }
  void release_objects() {
    for (IUnknown* o : objects_) o->Release();
    objects_.clear();
  }

  // Starts at 1, the reference that belongs to the creator.
  std::atomic<ULONG> refs_{1};
  std::string title_;
  std::vector<IUnknown*> objects_;
  HWND window_ = 0;
};

}  // namespace

// The caller receives the page's first reference and must release it. A null title becomes an
// empty one.
IUnknown* CreateEmptyPropertyPage(const char* title) {
  return static_cast<IPropertyPage*>(new EmptyPage(title != nullptr ? title : ""));
}

}  // namespace zwin::ocx
