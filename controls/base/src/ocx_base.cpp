// CZivraOcx: construction, the shared properties and the framework hooks.

#include "zctl/ocx_base.h"

#include <string>
#include <string_view>

#include "application_name.h"

namespace {

// Holds what the controls share: the common properties, the about box, the picture drawn for the
// control and the search for the container's window. Read-only and write-only properties throw
// from the accessor that is barred, and several getters first call ThrowIfNoShow. Bitmaps and
// dialogs are loaded through LibraryInstance, so they come from the module this code is linked
// into.
constexpr LONG kAboutDialog = 1;
constexpr int kDescriptionText = 201;
constexpr int kReleaseText = 202;
constexpr int kEditionText = 203;
constexpr int kNoticeText = 204;
constexpr UINT kPropertiesBoxStyle = 0x2040;  // MB_TASKMODAL | MB_ICONASTERISK

// Only its address matters: it lies inside this module, which is how LibraryInstance finds the
// module's handle.
int g_instance_anchor = 0;

}  // namespace

HINSTANCE CZivraOcx::LibraryInstance() {
  // Looked up on the first call and kept for later ones.
  static const HINSTANCE instance = zwin_module_of_address(&g_instance_anchor);
  return instance;
}

CZivraOcx::CZivraOcx() {
  LibraryInstance();
  RunGuarded(zctl::kBaseSource, 873, [this] { SetInitialSize(28, 28); });
}

// --- Shared properties ------------------------------------------------------

LONG CZivraOcx::GetDispatch() {
  ThrowIfNoShow();
  return static_cast<LONG>(GetControllingUnknownToken());
}
void CZivraOcx::SetDispatch(LONG) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

// Redirects the default member, DISPID_VALUE, to the member named "Dispatch". The search goes by
// name, so the member's id may differ between controls; if none is found, the id goes on to
// COleControl unchanged.
STDMETHODIMP CZivraOcx::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* arg_error) {
  if (id == DISPID_VALUE) {
    for (const zwin::com::MemberInfo& m : GetDispatchType().members) {
      if (m.id > 0 && m.name != nullptr && std::string_view(m.name) == "Dispatch") {
        id = m.id;
        break;
      }
    }
  }
  return COleControl::Invoke(id, iid, locale, flags, params, result, exception, arg_error);
}

LONG CZivraOcx::GetPrivateScanDispatch() {
  ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
  return 0;
}
void CZivraOcx::SetPrivateScanDispatch(LONG value) {
  // A connection must be cleared with 0 before another is set: 5 then 7 throws, while 5, 0, 7 is
  // accepted. Setting the same non-zero value twice throws too.
  if (m_pScanControl != 0 && value != 0) ThrowErrorId(ZGERRCONTROLALREADYCONNECTED);
  m_pScanControl = static_cast<DWORD>(value);
  SetModifiedFlag();
}

BSTR CZivraOcx::GetProductVersion() {
  ThrowIfNoShow();
  // Read again on each call into the member PresentDialog also fills; if the file has no such
  // text, the result is an empty string.
  GetVersionString("FileVersion", m_strFileVersion);
  return StringToBSTR(m_strFileVersion.c_str());
}
void CZivraOcx::SetProductVersion(LPCSTR) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

BSTR CZivraOcx::GetDialogTitle() { return StringToBSTR(m_strDialogTitle.c_str()); }
// Null is stored as an empty title, because a std::string cannot be assigned from a null pointer.
void CZivraOcx::SetDialogTitle(LPCSTR value) { m_strDialogTitle = value != nullptr ? value : ""; }

SHORT CZivraOcx::GetDialogResponse() {
  ThrowIfNoShow();
  // The value PresentDialog stored last.
  return m_nDialogResponse;
}
void CZivraOcx::SetDialogResponse(SHORT) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

HANDLE CZivraOcx::GetEngineHandle() { return 0; }
ZivraOcxServices& CZivraOcx::GetServices() { return zctl::Services(); }

// --- Guards ---------------------------------------------------------------------

void CZivraOcx::ThrowIfNoShow() {
  // User mode is false while a form is being designed, so getters that call this work only at run
  // time. GetExceptionErrorCode gives 394 (0x18A) for this exception.
  if (!AmbientUserMode()) {
    // The text is given here, not taken from the string table.
    throw COleDispatchException::FromScode(static_cast<SCODE>(0x800A018Au), "Property is no-show");
  }
}

void CZivraOcx::SetNotSupported() { COleControl::SetNotSupported(); }
void CZivraOcx::GetNotSupported() { COleControl::GetNotSupported(); }

// --- About box and framework hooks -------------------------------------------------

namespace {

// Lives on DoAboutBox's stack and reaches the dialog as a pointer, which stays valid because the
// dialog is modal.
struct AboutTexts {
  std::string caption;
  std::string description;
  std::string release;
  std::string edition;
  std::string notice;
};

INT_PTR CALLBACK about_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Only for WM_INITDIALOG does lparam carry the pointer given to DialogBoxParamA, so all
      // texts are set here.
      const auto* texts = reinterpret_cast<const AboutTexts*>(lparam);
      SetWindowTextA(dialog, texts->caption.c_str());
      SetDlgItemTextA(dialog, kDescriptionText, texts->description.c_str());
      SetDlgItemTextA(dialog, kReleaseText, texts->release.c_str());
      SetDlgItemTextA(dialog, kEditionText, texts->edition.c_str());
      SetDlgItemTextA(dialog, kNoticeText, texts->notice.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      // Esc and the caption's close box arrive as IDCANCEL, so they end the dialog as the OK
      // button does.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void CZivraOcx::DoAboutBox(std::string name, std::string description, std::string release, std::string edition,
                           std::string notice, HWND parent) {
  RunGuarded(zctl::kBaseSource, 1069, [&] {
    const AboutTexts texts{"About " + name, description, "Release: " + release, "Edition: " + edition, notice};
    // EndDialog passes back IDOK or IDCANCEL, so -1 can only mean that the dialog failed to run.
    if (DialogBoxParamA(LibraryInstance(), MAKEINTRESOURCEA(kAboutDialog), parent, &about_procedure,
                        reinterpret_cast<LPARAM>(&texts)) == -1) {
      AfxThrowOleException(E_FAIL);
    }
  });
}

BOOL CZivraOcx::OnProperties(MSG*, HWND, LPCRECT) {
  // The box has no owner window; the task-modal style is what disables the thread's other
  // top-level windows while it is up.
  MessageBoxA(0,
              "Custom properties not available.\n"
              "Click OK then Press F4 to bring up the VB property box.",
              zctl::ApplicationName().c_str(), kPropertiesBoxStyle);
  // Tells the framework that the request has been handled.
  return TRUE;
}

void CZivraOcx::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
  RunGuarded(zctl::kBaseSource, 984, [&] {
    // A control must have set its bitmap id before it is first drawn.
    if (m_nBitmapId == 0) ThrowErrorId(ZGERRVBINVALIDOBJECTREFERENCE);
    HBITMAP bitmap = LoadBitmapA(LibraryInstance(), MAKEINTRESOURCEA(m_nBitmapId));
    if (bitmap == 0) AfxThrowOleException(E_OUTOFMEMORY);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    RECT r = bounds;
    // The control takes its bitmap's size. With 28 by 28 bounds and a 32 by 32 bitmap, it is
    // resized and the local rectangle is widened as well, so this drawing is already unstretched;
    // the top left corner stays.
    if (r.right - r.left != info.bmWidth || r.bottom - r.top != info.bmHeight) {
      SetControlSize(info.bmWidth, info.bmHeight);
      r.right = r.left + info.bmWidth;
      r.bottom = r.top + info.bmHeight;
    }
    CPictureHolder picture;
    // Because of this ownership, the bitmap must not be deleted here as well.
    picture.CreateFromBitmap(bitmap, 0, TRUE);  // the picture owns the bitmap
    const RECT extent{0, 0, info.bmWidth, info.bmHeight};
    picture.Render(dc, r, extent);
  });
}

void CZivraOcx::DoPropExchange(CPropExchange* px) { COleControl::DoPropExchange(px); }

// --- Dialogs ------------------------------------------------------------------------

HWND CZivraOcx::GetContainerWindow() {
  HWND window = 0;
  // An active control asks its in-place site and returns that answer, even if it is 0, without
  // trying the client site.
  if (IsInPlaceActive() && GetInPlaceSite() != nullptr) {
    GetInPlaceSite()->GetWindow(&window);
    return window;
  }
  IOleClientSite* site = GetClientSite();
  if (site == nullptr) return 0;
  IOleWindow* ole_window = nullptr;
  // An inactive control has only its client site, which need not offer IOleWindow; the result is
  // then 0, and dialogs open without an owner.
  if (SUCCEEDED(site->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole_window))) &&
      ole_window != nullptr) {
    ole_window->GetWindow(&window);
    // Balances the reference QueryInterface added; the site itself is not released here.
    ole_window->Release();
  }
  return window;
}
