// The application object: the session opened and the snapshot taken when
// the library is loaded; the entry's answers; the error box.

#include "zsm_app.h"

#include <cstdio>

#include "zcl310.h"
#include "zrq/source_config.h"
#include "zrq310.h"

CZsmApp theApp;
SourceSnapshot g_snapshot;

namespace {

// Reads source i into its snapshot entry, in the order the applet reads.
ZERR read_entry(int i, SourceSnapshot::Entry& e) {
  using namespace zsm;
  // Each read runs only if the ones before it succeeded, so the status returned is that of the
  // first failure.
  ZERR status = get_setting(ZRQ_SET_szSOURCEDESC, i, sizeof e.name, e.name);
  if (!status) status = get_setting(ZRQ_SET_dwfSOURCETYPE, i, sizeof e.type, &e.type);
  if (!status) status = get_setting(ZRQ_SET_szSOURCESCANNERMAKE, i, sizeof e.make, e.make);
  if (!status) status = get_setting(ZRQ_SET_szSOURCESCANNERMODEL, i, sizeof e.model, e.model);
  if (!status) status = get_setting(ZRQ_SET_szSOURCEENGINEMASTER, i, sizeof e.master, e.master);
  if (!status) status = get_setting(ZRQ_SET_szSOURCEENGINESLAVE, i, sizeof e.slave, e.slave);
  if (!status) status = get_setting(ZRQ_SET_szSOURCEENGINETOKEN, i, sizeof e.token, e.token);
  return status;
}

// Opens the session and records the sources so that Cancel can restore them. An empty list is a
// complete snapshot too: RestoreSources then removes what was added and re-creates nothing.
void take_snapshot() {
  if (ZERR status = ZVOpen(&theApp.m_session)) {
    theApp.m_session = 0;
    ReportZerr(0, status);
    return;
  }
  WORD count = 0;
  if (zsm::source_count(&count) != ZERR_OK || count == 0) {
    g_snapshot.complete = true;
    return;
  }
  for (int i = 0; i < count && i < 15; ++i) {
    // Ends the list after the current entry; with 3 sources, entries[3] has the empty name at
    // which RestoreSources stops.
    if (i + 1 < 15) g_snapshot.entries[i + 1].name[0] = '\0';
    if (ZERR status = read_entry(i, g_snapshot.entries[i])) {
      // The half-read entry is blanked, and complete stays false, so RestoreSources will refuse to
      // delete anything.
      g_snapshot.entries[i].name[0] = '\0';
      ReportZerr(0, status);
      return;
    }
  }
  zsm::get_setting(ZRQ_SET_wSOURCEDEFAULT, 0, sizeof g_snapshot.default_index, &g_snapshot.default_index);
  // A restore from fewer sources than there are would lose the others.
  g_snapshot.complete = count <= 15;
}

}  // namespace

CZsmApp::CZsmApp() = default;

namespace {
// Runs the snapshot during static initialisation. It must stay below theApp in this file, because
// theApp's constructor, if run later, would set m_session back to 0.
[[maybe_unused]] const bool g_loaded = (take_snapshot(), true);
}  // namespace

// Passes its own address, which lies in this library, so resources are loaded from here and not
// from the host program.
HINSTANCE ZsmInstance() { return zwin_module_of_address(reinterpret_cast<const void*>(&ZsmInstance)); }

// An unknown id gives an empty string, and a text longer than 511 characters is cut.
std::string ZsmString(UINT id) {
  char text[512] = {};
  LoadStringA(ZsmInstance(), id, text, sizeof text);
  return text;
}

void ReportZerr(HWND window, ZERR status) {
  if (status == 0) return;
  char text[80] = {};
  ZERR outcome = 0;
  ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
  char message[160];
  // The longest result fits: 7 characters before the number, up to 11 for it, 3 after it and 79 of
  // text make 100.
  std::snprintf(message, sizeof message, "Error [%d]: %s", static_cast<int>(status), text);
  MessageBoxA(window, message, nullptr, MB_OK | MB_ICONWARNING);
}

int ZsmMessage(HWND window, const std::string& text, UINT buttons) {
  return MessageBoxA(window, text.c_str(), ZsmString(106).c_str(), buttons | MB_ICONWARNING);
}

LONG CZsmApplet::OnDblclk(HWND window, UINT, LONG_PTR) { return SrcWizard(window, 0, 0); }

LONG CZsmApplet::OnNewInquire(UINT, NEWCPLINFOA* info) {
  std::string name = ZsmString(106) + " (32-bit)";
  // The name field of NEWCPLINFOA holds 31 characters and a terminator. The suffix takes 9, so a
  // caption above 22 characters loses part of it.
  if (name.size() > 31) name.resize(31);
  FillInquire(info, LoadIconA(ZsmInstance(), MAKEINTRESOURCE(139)), name.c_str(), "Configures Zivra Sources");
  return 0;
}

namespace zsm {

ZERR get_setting(DWORD id, LONG selector, DWORD size, void* buffer) {
  return ZRQ_Get(theApp.m_session, id, selector, size, buffer);
}

// Passes the pointer itself as the value argument, so size has to cover the text; set_value passes
// the number in the same place.
ZERR set_text(DWORD id, LONG selector, DWORD size, const char* text) {
  return ZRQ_Set(theApp.m_session, id, selector, size, reinterpret_cast<DWORD_PTR>(text));
}

ZERR set_value(DWORD id, LONG selector, DWORD value, DWORD size) {
  return ZRQ_Set(theApp.m_session, id, selector, size, value);
}

// Zeroes the count before asking, so name_acceptable, which ignores the status, checks no names if
// the call fails without writing one.
ZERR source_count(WORD* count) {
  *count = 0;
  return get_setting(ZRQ_GET_wSOURCECOUNT, 0, sizeof *count, count);
}

}  // namespace zsm
