// The wizard's string table, a resource of the program.

#include "wizard_strings.h"

#include <windows.h>

#include "win/ui/resource.h"

namespace flashwiz {
namespace {

// The ids must agree with StringId in wizard_strings.h, since res_string matches on the number
// alone; id 10 has no name there. An "&" in a button caption marks the letter after it as the
// access key. Text 20018 ends in a space because set_rows appends the file path straight to it.
constexpr ZwinStringEntry kStrings[] = {
    {10, "Wizard Template"},
    {100, "Help"}, {101, "Cancel"}, {102, "< &Back"}, {103, "&Next >"}, {104, "&Finish"},
    {1000, "Introduction"},
    {1001, "The Clearvane (CVN) Upgrade Wizard will help you load the latest version of the CVN firmware onto your "
           "CVN enabled scanner.  The CVN firmware should only be updated when you receive a new version of CVN "
           "software, or when instructed by technical support personnel."},
    {1002, "Typical update (recommended)"}, {1003, "Custom update"},
    {2001, "Scanner type has not been confirmed by the CVN scanner controller.  PLEASE BE SURE THIS IS THE ACTUAL "
           "SCANNER ATTACHED before continuing."},
    {2002, "Scanner type:"}, {2003, "Auto-detect"},
    {2004, "Loading Firmware"}, {2005, "The firmware files are now being loaded.  This will take several minutes"},
    {2006, "Select Engine"}, {2007, "Select the Zivra Engine attached to the CVN enabled scanner to be updated."},
    {2008, "Select CVN Scanner Model"},
    {2009, "Please wait while the Update Wizard determines the scanner type.  This may take up to 30 seconds."},
    {2010, "Select Firmware Files"}, {2011, "Select the firmware files to be loaded."},
    {2012, "Bootcode"}, {2013, "Firmware"}, {2014, "ASIC1"}, {2015, "ASIC2"}, {2016, "ASIC3"},
    {3000, "Completed"}, {3001, "Clearvane firmware update successfully completed."},
    {10000, "Bootcode update successfully completed."},
    {10001, "Please turn the scanner off and on, then click Continue to update any remaining firmware files."},
    {10002, "Abort"}, {10003, "Continue"},
    {20001, "Bootcode download failed."}, {20002, "Firmware download failed."},
    {20005, "Downloading Bootcode..."}, {20006, "Downloading Firmware..."},
    {20007, "Please select the scanner model from the list."},
    {20013, "Clearvane Firmware Update Wizard"}, {20014, "not determined"},
    {20015, "Click Auto-detect so that the type of your scanner can be detected."},
    {20016, "The attached scanner has been identified as shown below.  Click 'Next' to go on to the next step."},
    {20017, "Preparing to update firmware for the scanner shown below.  Click 'Next' to go on to the next step."},
    {20018, "Unable to open file: "},
};
// The array that res_string searches is also the one handed over as the program's resource, so a
// text is changed in one place.
ZWIN_RESOURCES(nullptr, kStrings);

}  // namespace

// Scans the table from the top, so the order of the ids is free; if an id stood twice, the first
// entry would win.
std::string res_string(int id) {
  // A negative id turns into a large unsigned number, which matches no entry: -1 becomes
  // 4294967295.
  for (const ZwinStringEntry& entry : kStrings)
    if (entry.id == static_cast<UINT>(id)) return entry.text;
  // An unknown id gives a blank text rather than an error, so a wrong id shows up as an empty
  // label or status line.
  return {};
}

}  // namespace flashwiz
