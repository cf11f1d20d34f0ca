#pragma once
// The Control Panel entry object that every applet library carries: one
// instance per library, recorded by its constructor, to which the library's
// CPlApplet hands each message of the Control Panel.

#include "win/ui/cpl.h"
#include "windows.h"

class CCplApplet {
 public:
  CCplApplet();
  virtual ~CCplApplet();
  CCplApplet(const CCplApplet&) = delete;
  CCplApplet& operator=(const CCplApplet&) = delete;

  // The base behaviour of each operation, in slot order.
  virtual LONG OnDblclk(HWND window, UINT applet, LONG_PTR data);
  virtual LONG OnExit();
  virtual LONG OnGetCount();
  virtual LONG OnInit();
  virtual LONG OnNewInquire(UINT applet, NEWCPLINFOA* info);
  virtual LONG OnSelect(UINT applet, LONG_PTR data);
  virtual LONG OnStop(UINT applet, LONG_PTR data);

  // The library's applet (null before one is made).
  static CCplApplet* Current();

 protected:
  // Fills the record as every applet does: size 244, no flags, help
  // context or data, and an empty help file.
  static void FillInquire(NEWCPLINFOA* info, HICON icon, const char* name, const char* description);
};

// The library's entry: messages 1 to 8 to the applet's operations,
// CPL_INQUIRE answered 0 without filling anything, any other message 1.
extern "C" ZWINAPI_EXPORT LONG CALLBACK CPlApplet(HWND window, UINT message, LPARAM lparam1, LPARAM lparam2);
