#pragma once
// A form's site of one control, its event sink and its extended control.

#include <atomic>
#include <string>
#include <vector>

#include "zv/container/form.h"

namespace zv::container {

class EventSink;
class ExtendedControl;

class Site final : public IOleClientSite, public IOleInPlaceSite, public IOleControlSite, public IDispatch {
 public:
  Site(Form& form, std::string name, const RECT& rect);

  // Makes `control` this site's control: the creation sequence of Form::create.
  HRESULT attach(IUnknown* control, const std::vector<Property>* bag);
  // Ends the site: deactivates, disconnects, closes and unsites the control.
  void detach();

  const std::string& name() const { return name_; }
  const RECT& rect() const { return rect_; }
  DWORD misc_status() const { return misc_; }
  BOOL in_place() const { return in_place_; }
  IUnknown* unknown() const { return unknown_; }
  IDispatch* dispatch() const { return dispatch_; }
  IOleObject* object() const { return object_; }
  IDispatch* extended() const;
  Form* form() const { return form_; }

  // Shows the control as the form's mode asks (in place, or drawn by the
  // form), or hides it.
  void activate(BOOL in_place);
  // The form's mode changed: tells the control.
  void user_mode_changed();
  // Draws the control into the form's DC (when it has no window).
  void draw(HDC dc);
  // Saves the control's property bag.
  HRESULT save(std::vector<Property>& bag);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override;
  // IOleWindow, IOleInPlaceSite
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override { return form_ != nullptr ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override;
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override;
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT position) override;
  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP GetExtendedControl(IDispatch** extended) override;
  STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }
  // IDispatch: the ambient properties
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) override;

  // From the sink: an event of the control.
  void event(DISPID id, DISPPARAMS* params);

 private:
  ~Site();
  void connect_events();
  void disconnect_events();
  void set_rect(const RECT& rect);

  std::atomic<ULONG> refs_{1};
  Form* form_;
  std::string name_;
  RECT rect_;
  DWORD misc_ = 0;
  BOOL in_place_ = FALSE;
  BOOL sited_ = FALSE;
  IUnknown* unknown_ = nullptr;
  IOleObject* object_ = nullptr;
  IDispatch* dispatch_ = nullptr;
  ExtendedControl* extended_ = nullptr;
  EventSink* sink_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  ITypeInfo* events_ = nullptr;  // for the events' names
};

// An IPropertyBag over the text form's properties: reading converts a value
// to the type asked; writing appends.
class TextBag final : public IPropertyBag {
 public:
  explicit TextBag(std::vector<Property>& properties) : properties_(properties) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on the caller's stack
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

 private:
  std::vector<Property>& properties_;
};


}  // namespace zv::container
