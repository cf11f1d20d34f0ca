// The empty property page as a property frame drives it: its title and size,
// activation into the frame's page area, and the calls a frame may make out
// of order.

#include <gtest/gtest.h>

#include <string>

#include "win/codepage.h"
#include "win/ocx.h"
#include "win/ocx/property_page.h"
#include "windows.h"

namespace {

// Takes one page through a frame's whole sequence, with each misplaced call made just where the
// page's state should refuse it.
TEST(EmptyPropertyPage, ShowsInTheFramesAreaAndRefusesCallsOutOfOrder) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  IUnknown* made = zwin::ocx::CreateEmptyPropertyPage("General");
  IPropertyPage* page = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  // The query added its own reference, so `page` alone now keeps the object alive.
  made->Release();

  PROPPAGEINFO info{};
  EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(zwin::wide_to_ansi(std::u16string_view(info.pszTitle)), "General");
  EXPECT_GT(info.size.cx, 0);
  EXPECT_GT(info.size.cy, 0);
  // The title is task memory that the caller must free.
  CoTaskMemFree(info.pszTitle);

  IUnknown* none[] = {nullptr};
  EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);
  // An array with a null entry is refused just like a missing array.
  EXPECT_EQ(page->SetObjects(1, none), E_POINTER);
  EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED) << "not active";
  EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);

  HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPED, 0, 0, 400, 200, 0, 0, 0, nullptr);
  ASSERT_NE(frame, 0u);
  ShowWindow(frame, SW_SHOW);
  // As large as the page asked to be, set 5 pixels into the frame.
  const RECT area{5, 5, 5 + info.size.cx, 5 + info.size.cy};
  EXPECT_EQ(page->Activate(frame, nullptr, TRUE), E_POINTER);
  ASSERT_EQ(page->Activate(frame, &area, TRUE), S_OK);
  EXPECT_EQ(page->Activate(frame, &area, TRUE), E_UNEXPECTED) << "already active";
  // The frame had no children, so its first child must be the page's window.
  HWND shown = GetWindow(frame, GW_CHILD);
  ASSERT_NE(shown, 0u);
  EXPECT_FALSE(IsWindowVisible(shown)) << "hidden until Show";
  const RECT moved{10, 10, 110, 60};
  EXPECT_EQ(page->Move(&moved), S_OK);
  EXPECT_EQ(page->Show(SW_SHOW), S_OK);
  RECT at{};
  GetWindowRect(shown, &at);
  // Move's rectangle runs from 10 to 110, so the width is 100.
  EXPECT_EQ(at.right - at.left, 100);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->Deactivate(), S_OK);
  // Deactivate removed the page's window from the frame.
  EXPECT_EQ(GetWindow(frame, GW_CHILD), 0u);
  page->Release();
  DestroyWindow(frame);
  CoUninitialize();
}

}  // namespace
