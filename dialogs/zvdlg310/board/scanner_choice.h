#pragma once
// Select Scanner (resource 2301) as both of its builds run it: the dialog
// library's (settings of a scanning-API session) and the board process
// module's (its own settings through its process procedure), which
// compiles this piece in. What they share is here: the template, the make
// and model lists of the scanner database, the accelerator lists, the
// read-only view, the writes of "Zivra200.ini" and the commands. Where the
// builds differ (where the chosen names are kept, which engines are offered,
// what the information list shows) each gives a ScannerChoiceHost.

#include <string>
#include <vector>

#include "zdhelpers.h"

namespace zvdlg::scanner_choice {

// The dialog and its controls; the dialog library's other dialog ids take
// these in (resources/resources.h).
namespace controls {
enum : INT {
  kScannerDialog = 2301,
  kMake = 2302, kModel = 2303, kPrimary = 2304, kSecondary = 2305,
  kPrimaryLabel = 2306, kSecondaryLabel = 2307,
  kMakeEdit = 2308, kModelEdit = 2309, kPrimaryEdit = 2310, kSecondaryEdit = 2311,
  kInformation = 2312, kInformationLabel = 2313,
  kMakeLabel = 2314, kModelLabel = 2315,
};
}  // namespace controls
using namespace controls;

// The controls of dialog 2301, for a resource table.
extern const ZwinDialogItem kItems[];
extern const UINT kItemCount;

// The chosen names, as OK stores them: engine names of 10 characters at
// most, make and model names of the scanner database; the secondary is
// empty with a one-board model or "None".
struct Choice {
  std::string primary;
  std::string secondary;
  std::string make;
  std::string model;
};

class ScannerChoiceHost {
 public:
  virtual ~ScannerChoiceHost() = default;
  // The saved primary (board 0) or secondary (board 1) engine name; "" when
  // there is none, so that "Zivra200.ini" names it.
  virtual std::string saved_engine(int board) = 0;
  // The engine names the accelerator lists offer; a failure ends the
  // accelerator rule with the status returned.
  virtual ZERR accelerator_names(std::vector<std::string>* names) = 0;
  // Fills (or clears) the information list for the chosen accelerators.
  virtual ZERR information_rule(HWND dialog) = 0;
  // Keeps the choice in the build's settings, after "Zivra200.ini".
  virtual ZERR store(const Choice& choice) = 0;
};

// Small combo box helpers that both builds use.
// The combo's current text, at most room - 1 characters; "" without it.
std::string combo_text(HWND dialog, INT id, INT room);
void add_item(HWND dialog, INT id, const std::string& text);
// Selects the item of exactly that text; false when there is none.
bool select_text(HWND dialog, INT id, const std::string& text);
void select_first(HWND dialog, INT id);

// The full path of "Zivra200.ini" when the file exists, else -107.
ZERR main_ini(std::string* path);

// Fills the lists for a start with these make and model names (an empty
// one is taken from "Zivra200.ini"): the makes of the scanner database, the
// make's models, then the accelerator rule.
ZERR fill(HWND dialog, std::string make, std::string model, ScannerChoiceHost& host);

// The accelerator rule: both lists from the host's engine names, the
// secondary only for a two-board model, the saved names selected, OK
// enabled while a list has an item.
ZERR accelerator_rule(HWND dialog, ScannerChoiceHost& host);

// With `show_only` the read-only edits take the combo boxes' texts and
// their places, and OK and the information list are disabled.
void show_only_rule(HWND dialog, bool show_only);

// OK: the names of the chosen make and model, "Zivra200.ini" [Defaults]
// "Board1", "Board2", "Scanner Makes" and <make>, then the host's store.
// The first failure stops the rest and is returned.
ZERR save(HWND dialog, ScannerChoiceHost& host);

// A command other than OK and Cancel: a new make, model or accelerator
// runs the rules again; a click in the information list gives the focus to
// OK. FALSE for a command the dialog does not handle.
BOOL command(HWND dialog, WPARAM wParam, ScannerChoiceHost& host);

}  // namespace zvdlg::scanner_choice
