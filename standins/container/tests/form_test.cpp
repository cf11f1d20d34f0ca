// The form with the framework's test control: siting and ambient
// properties, the extended control, form order, events and their handlers,
// pictures and form files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/ui/picture.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

using zv::container::Event;
using zv::container::Form;

// Presetting the id gives a defined value even when the lookup writes nothing. The lookup's result
// is not checked here; an unknown name shows up as a failed Invoke in call().
DISPID id_of(IDispatch* d, const char16_t* name) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

// Takes the arguments in reading order and owns what they hold: they are cleared after the call,
// so a caller must not clear them again. The result passes to the caller, who clears it if it
// holds a string or an object. A failed Invoke only records a test failure and the test goes on.
VARIANT call(IDispatch* d, const char16_t* name, WORD flags, std::vector<VARIANT> args = {}) {
  // DISPPARAMS holds its arguments last first: {60, 30} for Grow goes out as rgvarg[0] = 30,
  // rgvarg[1] = 60.
  std::reverse(args.begin(), args.end());
  DISPID put = DISPID_PROPERTYPUT;
  const bool is_put = flags == DISPATCH_PROPERTYPUT;
  // A property put must pass its new value as an argument named DISPID_PROPERTYPUT; gets and
  // methods here name none.
  DISPPARAMS params{args.empty() ? nullptr : args.data(), is_put ? &put : nullptr, static_cast<UINT>(args.size()),
                    is_put ? 1u : 0u};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(d->Invoke(id_of(d, name), IID_NULL, 0, flags, &params, is_put ? nullptr : &result, nullptr, nullptr),
            S_OK)
      << zwin::wide_to_ansi(name);
  for (VARIANT& a : args) VariantClear(&a);
  return result;
}

VARIANT short_value(SHORT v) {
  VARIANT a;
  VariantInit(&a);
  a.vt = VT_I2;
  a.iVal = v;
  return a;
}

// A result that is not a string reads as "", so the caller's comparison fails instead of reading a
// wrong union member. The text is copied before VariantClear frees the BSTR.
std::string text_of(IDispatch* d, const char16_t* name) {
  VARIANT r = call(d, name, DISPATCH_PROPERTYGET);
  std::string s = r.vt == VT_BSTR ? zwin::com::ansi_from_bstr(r.bstrVal) : "";
  VariantClear(&r);
  return s;
}

// Gives each test its own COM initialization, registered test control and empty form. A test must
// release every control pointer it took before it ends, since TearDown unloads the library that
// holds the control's code.
class Container : public testing::Test {
 protected:
  void SetUp() override {
    // S_OK, not just success: CoInitialize answers S_FALSE when the thread is already initialized,
    // so an earlier test that left COM open is caught here.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_OCX_TEST_CONTROL);
    ASSERT_NE(library_, 0u);
    // Registering first is what lets create() find the control by its ProgID.
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    form_ = std::make_unique<Form>(200, 120);
  }
  void TearDown() override {
    // The order matters: the form lets go of its controls while their DLL is loaded and COM is
    // running, and CoUninitialize comes last.
    form_.reset();
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  HRESULT create(const std::string& name, RECT r = {10, 10, 30, 30}) {
    return form_->create(name, "ZTEST.ZTestCtrl.1", r);
  }
  std::unique_ptr<Form> form_;
  HMODULE library_ = 0;
};

TEST_F(Container, SiteHookSeesNameAndModeAndRemovalSeesNoSite) {
  ASSERT_EQ(create("View1"), S_OK);
  // This reference of the test's own keeps the control readable after remove() has taken it off
  // the form.
  IDispatch* view = form_->control("View1");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(text_of(view, u"HookLog"), "site View1 design;");
  form_->set_user_mode(TRUE);
  EXPECT_EQ(text_of(view, u"HookLog"), "site View1 design;ambient -709 run;");
  ASSERT_TRUE(form_->remove("View1"));
  EXPECT_EQ(text_of(view, u"HookLog"), "site View1 design;ambient -709 run;nosite;");
  EXPECT_FALSE(form_->remove("View1"));
  view->Release();
}

TEST_F(Container, NamesAreUniqueAndValid) {
  ASSERT_EQ(create("A"), S_OK);
  EXPECT_EQ(create("A"), E_INVALIDARG);
  EXPECT_EQ(create("9lives"), E_INVALIDARG);
  EXPECT_EQ(create(""), E_INVALIDARG);
  // Only failure is asked for, not a certain code, unlike the bad names above. The list of names
  // below shows that none of the refused calls left a control behind.
  EXPECT_TRUE(FAILED(form_->create("B", "NO.SUCH.Control.1", RECT{0, 0, 1, 1})));
  EXPECT_EQ(form_->names(), std::vector<std::string>{"A"});
}

TEST_F(Container, ExtendedNameAnswersGetAndMethodAndPassesTheRest) {
  ASSERT_EQ(create("Scan1"), S_OK);
  IDispatch* ext = form_->extended("Scan1");
  ASSERT_NE(ext, nullptr);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT r;
  VariantInit(&r);
  // Both flags at once is what a caller sends when its syntax can't tell a property read from a
  // call without arguments, so Name has to accept the pair.
  ASSERT_EQ(ext->Invoke(id_of(ext, u"Name"), IID_NULL, 0x0800, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &r,
                        nullptr, nullptr),
            S_OK);
  EXPECT_EQ(zwin::com::ansi_from_bstr(r.bstrVal), "Scan1");
  VariantClear(&r);
  EXPECT_EQ(ext->Invoke(id_of(ext, u"Name"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(text_of(ext, u"Caption"), "Untitled") << "the control's own members pass through";
  ext->Release();
}

// D is created after B is removed and must come last, not in B's old place.
TEST_F(Container, EnumObjectsKeepsFormOrder) {
  for (const char* n : {"A", "B", "C"}) ASSERT_EQ(create(n), S_OK);
  ASSERT_TRUE(form_->remove("B"));
  ASSERT_EQ(create("D"), S_OK);
  // Takes the path open to a control itself: from its object to its client site, from there to the
  // container and its enumerator.
  IDispatch* a = form_->control("A");
  IOleObject* object = nullptr;
  ASSERT_EQ(a->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
  IOleClientSite* site = nullptr;
  ASSERT_EQ(object->GetClientSite(&site), S_OK);
  IOleContainer* container = nullptr;
  ASSERT_EQ(site->GetContainer(&container), S_OK);
  IEnumUnknown* all = nullptr;
  ASSERT_EQ(container->EnumObjects(OLECONTF_EMBEDDINGS, &all), S_OK);
  std::vector<std::string> order;
  IUnknown* item = nullptr;
  // Next may be given a null count only because one item is asked for at a time.
  while (all->Next(1, &item, nullptr) == S_OK) {
    for (const char* n : {"A", "C", "D"}) {
      IDispatch* d = form_->control(n);
      IUnknown* u = nullptr;
      // COM promises a stable pointer only for IUnknown, so identity is compared on that interface
      // and not on IDispatch.
      d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u));
      if (u == item) order.push_back(n);
      u->Release();
      d->Release();
    }
    item->Release();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "D"}));
  all->Release();
  container->Release();
  site->Release();
  object->Release();
  a->Release();
}

TEST_F(Container, HandlerSeesEventArgumentsAndItsChangeIsReadBack) {
  ASSERT_EQ(create("View1"), S_OK);
  std::vector<std::string> seen;
  form_->on_event([&](const Event& e) {
    seen.push_back(e.control + "." + e.name);
    // A failed ASSERT in the handler leaves only the lambda; the test itself carries on.
    ASSERT_EQ(e.args.size(), 1u);
    ASSERT_EQ(e.args[0].vt, VT_I2 | VT_BYREF);
    seen.push_back(std::to_string(*e.args[0].piVal));
    *e.args[0].piVal = 99;
  });
  IDispatch* view = form_->control("View1");
  // Ping sends 7 by reference, the handler overwrites it, and Ping returns what it finds
  // afterwards: 99.
  VARIANT r = call(view, u"Ping", DISPATCH_METHOD, {short_value(7)});
  EXPECT_EQ(r.iVal, 99);
  EXPECT_EQ(seen, (std::vector<std::string>{"View1.Pinged", "7"}));
  view->Release();
}

TEST_F(Container, HandlerRemovingItsControlEndsClean) {
  ASSERT_EQ(create("View1"), S_OK);
  ASSERT_EQ(create("View2"), S_OK);
  int events = 0;
  form_->on_event([&](const Event& e) {
    ++events;
    form_->remove(e.control);
    *e.args[0].piVal = 5;  // the control is still there to take it
  });
  // Held across the event: the handler takes the control off the form while its Ping is still
  // running, and this reference keeps it alive until then.
  IDispatch* view = form_->control("View1");
  VARIANT r = call(view, u"Ping", DISPATCH_METHOD, {short_value(1)});
  EXPECT_EQ(r.iVal, 5);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(form_->names(), std::vector<std::string>{"View2"});
  view->Release();  // the last reference: the control goes here, not under the call
}

TEST_F(Container, HandlerThatPumpsGetsTimerTicks) {
  ASSERT_EQ(create("View1"), S_OK);
  int ticks = 0;
  form_->on_event([&](const Event&) {
    // A timer callback must be a lambda without captures, so it reaches the test's local count
    // through a static pointer, set anew on each event.
    static int* counter = nullptr;
    counter = &ticks;
    const UINT_PTR timer =
        SetTimer(form_->window(), 7, 5, [](HWND, UINT, UINT_PTR, DWORD) { ++*counter; });
    ASSERT_NE(timer, 0u);
    MSG msg;
    const DWORD start = GetTickCount();
    // Stops at three ticks or after five seconds. The unsigned difference stays right even if the
    // tick count wraps in between.
    while (ticks < 3 && GetTickCount() - start < 5000) {
      if (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
    }
    // The callback writes to a local of this test through the pointer, so the timer must not
    // outlive the handler.
    KillTimer(form_->window(), 7);
  });
  IDispatch* view = form_->control("View1");
  call(view, u"Ping", DISPATCH_METHOD, {short_value(1)});
  EXPECT_GE(ticks, 3);
  view->Release();
}

TEST_F(Container, RunModeWindowFiresTheStockMouseEventsThroughTheMessageMap) {
  ASSERT_EQ(create("View1"), S_OK);
  std::vector<std::string> seen;
  form_->on_event([&](const Event& e) {
    std::string args;
    // Short values are read as such and others as long, joined by commas: button 1, no shift, at
    // 3,4 becomes "1,0,3,4".
    for (const VARIANT& a : e.args) args += (args.empty() ? "" : ",") + std::to_string(a.vt == VT_I2 ? a.iVal : a.lVal);
    seen.push_back(e.name + "(" + args + ")");
  });
  IDispatch* view = form_->control("View1");
  VARIANT none = call(view, u"hWnd", DISPATCH_PROPERTYGET);
  EXPECT_EQ(none.lVal, 0) << "design mode: drawn by the form, no window";
  form_->set_user_mode(TRUE);
  VARIANT hwnd = call(view, u"hWnd", DISPATCH_PROPERTYGET);
  const HWND window = static_cast<HWND>(hwnd.lVal);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetParent(window), form_->window());
  EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CLIPCHILDREN, 0) << "PreCreateWindow's style";
  EXPECT_EQ(text_of(view, u"WindowLog"), "precreate;create;");
  // SendMessage returns only after the window has handled the message, so the events are in the
  // list without a message loop. The left release yields Click, and the shifted right press yields
  // button 2 with shift 1.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
  SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
  EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown(1,0,3,4)", "Click()", "MouseDown(2,1,5,6)"}));
  VARIANT right = call(view, u"RightClicks", DISPATCH_PROPERTYGET);
  EXPECT_EQ(right.lVal, 1);
  form_->set_user_mode(FALSE);
  EXPECT_FALSE(IsWindow(window)) << "back in design mode the window goes";
  view->Release();
}

// The site is asked for at 20 by 18, but the control sets its own size of 40 by 24; the top left
// corner stays at 10,12.
TEST_F(Container, PictureShowsTheBitmapAtItsSiteSizedByTheControl) {
  ASSERT_EQ(create("View1", RECT{10, 12, 30, 30}), S_OK);
  zwin::ui::Picture design;
  ASSERT_TRUE(zwin::ui::render_window(form_->window(), &design));
  RECT r{};
  ASSERT_TRUE(form_->rect_of("View1", &r));
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 24);
  ASSERT_TRUE(zwin::ui::render_window(form_->window(), &design));  // after the control's new layout
  // The first and last pixels of the control: 10 + 40 - 1 = 49 and 12 + 24 - 1 = 35. Column 50,
  // checked below, is already outside, as a RECT's right edge is exclusive.
  EXPECT_EQ(design.pixel(10, 12), RGB(0, 0, 128));
  EXPECT_EQ(design.pixel(49, 35), RGB(0, 0, 128));
  EXPECT_EQ(design.pixel(12, 14), RGB(200, 0, 0));
  EXPECT_EQ(design.pixel(11, 20), RGB(255, 255, 224));
  EXPECT_EQ(design.pixel(50, 20), RGB(255, 255, 255)) << "the form beside the control";
  ASSERT_TRUE(form_->save_png(std::string(ZV_PICTURE_DIR) + "/design.png"));

  // In run mode the control paints its own window: the same picture.
  form_->set_user_mode(TRUE);
  IDispatch* view = form_->control("View1");
  VARIANT hwnd = call(view, u"hWnd", DISPATCH_PROPERTYGET);
  EXPECT_NE(hwnd.lVal, 0);
  zwin::ui::Picture run;
  ASSERT_TRUE(zwin::ui::render_window(form_->window(), &run));
  // Compares the whole form's pixels, so the control must look the same drawn by the form or in
  // its own window.
  EXPECT_EQ(run.bgr, design.bgr);
  // Grow asks the site for a new rectangle through the in-place site.
  call(view, u"Grow", DISPATCH_METHOD, {short_value(60), short_value(30)});
  ASSERT_TRUE(form_->rect_of("View1", &r));
  EXPECT_EQ(r.right - r.left, 60);
  view->Release();
}

TEST_F(Container, FormTextRoundTripAndBadLinesCreateNothing) {
  ASSERT_EQ(create("View1", RECT{5, 6, 45, 30}), S_OK);
  IDispatch* view = form_->control("View1");
  VARIANT n;
  VariantInit(&n);
  n.vt = VT_I4;
  n.lVal = 41;
  call(view, u"Count", DISPATCH_PROPERTYPUT, {n});
  view->Release();
  const std::string text = form_->save_text();
  // The text holds left, top, width and height, not the RECT's edges: 45 - 5 = 40 and 30 - 6 = 24.
  EXPECT_NE(text.find("begin View1 ZTEST.ZTestCtrl.1 5 6 40 24\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Count = 41\n"), std::string::npos) << text;

  // A form of another size must still save the same text. It is destroyed when the test body ends,
  // before TearDown unloads the control's library.
  Form other(100, 100);
  std::string error;
  ASSERT_EQ(other.load_text(text, &error), S_OK) << error;
  IDispatch* copy = other.control("View1");
  ASSERT_NE(copy, nullptr);
  VARIANT count = call(copy, u"Count", DISPATCH_PROPERTYGET);
  EXPECT_EQ(count.lVal, 41);
  copy->Release();
  EXPECT_EQ(other.save_text(), text);

  // View1's block is good and only the one after it has a value that is no number, yet the load
  // must fail as a whole and leave the form's present control alone.
  std::string broken = text + "begin View2 ZTEST.ZTestCtrl.1 0 0 10 10\n  Count = x\nend\n";
  EXPECT_EQ(other.load_text(broken, &error), E_INVALIDARG);
  // Finding the prefix at position 0 means the message starts with it.
  EXPECT_EQ(error.rfind("line ", 0), 0u);
  EXPECT_NE(error.find("bad value of Count"), std::string::npos) << error;
  EXPECT_EQ(other.names(), std::vector<std::string>{"View1"}) << "the form is as it was";
  // A control that cannot be made: nothing of the text stays.
  EXPECT_TRUE(FAILED(
      other.load_text("ZVFORM 1\nbegin A ZTEST.ZTestCtrl.1 0 0 9 9\nend\nbegin B NO.Such.1 0 0 9 9\nend\n", &error)));
  EXPECT_NE(error.find("control B (NO.Such.1)"), std::string::npos) << error;
  // Unlike the bad value above, a failed creation comes after the old contents are gone: neither
  // the earlier View1 nor the new A remains.
  EXPECT_TRUE(other.names().empty());
}

}  // namespace
