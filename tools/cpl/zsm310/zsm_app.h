#pragma once
// The scan source applet: the application object with its session and the
// snapshot of the sources taken at load, the error box and the source
// procedures the wizard runs.

#include <string>

#include "cpl_applet.h"
#include "zerr.h"

class CZsmApplet : public CCplApplet {
 public:
  LONG OnDblclk(HWND window, UINT applet, LONG_PTR data) override;
  LONG OnNewInquire(UINT applet, NEWCPLINFOA* info) override;
};

// The sources as they were when the library was loaded.
struct SourceSnapshot {
  struct Entry {
    char name[80];
    DWORD type;
    char make[40];
    char model[40];
    char master[80];
    char slave[80];
    char token[80];
  };
  WORD default_index = 0;
  Entry entries[15] = {};
  bool complete = false;  // every source read, and no more than 15
};

class CZsmApp {
 public:
  CZsmApp();
  HANDLE m_session = 0;
  CZsmApplet m_applet;
};

extern CZsmApp theApp;
extern SourceSnapshot g_snapshot;

HINSTANCE ZsmInstance();
std::string ZsmString(UINT id);
// The error box: "Error [%d]: %s" with the status text; nothing for 0.
void ReportZerr(HWND window, ZERR status);
// A text of the string table with caption string 106 and the warning icon.
int ZsmMessage(HWND window, const std::string& text, UINT buttons = MB_OK);

extern "C" ZWINAPI_EXPORT LONG WINAPI SrcWizard(HWND parent, DWORD unused1, DWORD unused2);

namespace zsm {

// Settings of the session through the scanning API.
ZERR get_setting(DWORD id, LONG selector, DWORD size, void* buffer);
ZERR set_text(DWORD id, LONG selector, DWORD size, const char* text);
ZERR set_value(DWORD id, LONG selector, DWORD value, DWORD size = 4);
ZERR source_count(WORD* count);

ZERR CreateSource(const char* name, int engine, BOOL module, HWND window);
ZERR ConfigureSource(int source, BOOL module, HWND window);
ZERR SetSchedulerSettings(const char* make, const char* model, int source);
ZERR RemoveSource(int source);
void RestoreSources();

}  // namespace zsm
