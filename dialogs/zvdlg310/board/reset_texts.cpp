// The Reset dialog's progress texts and primitive names (strings 2111 to
// 2158), by which describe_line words a script line. A resource table of
// its own, so that every file that compiles the Reset dialog in holds the
// same texts: the dialog library and the board module.

#include "win/ui/resource.h"

namespace zvdlg {
namespace {

const ZwinStringEntry kResetTexts[] = {
    {2111, "Loading Primitive..."}, {2112, "Resetting Engine"}, {2113, "Zivra Engine Loaded Successfully"},
    {2114, "Zivra Engine Loading Aborted While"}, {2115, "Opening the Board....."}, {2116, "Loading Board OS..."},
    {2117, "Starting Board OS..."}, {2118, "Dir..."}, {2119, "Set 100 12 0 0"}, {2120, "Loading Task..."},
    {2121, "Starting Task..."}, {2122, "Active"}, {2123, "Clearing Board Memory..."},
    {2124, "Unloading Primitive..."}, {2125, "Unloading Task..."}, {2126, "Setting Border..."},
    {2127, "Halting OS..."}, {2128, "Rem..."}, {2129, "Diag..."}, {2130, "Updating..."},
    {2131, "Loading Font File..."}, {2132, "Unloading Fonts..."}, {2133, "Loading File..."},
    {2134, "Unloading File..."}, {2135, "Clean"}, {2136, "FormID"}, {2137, "Scomp"}, {2138, "Mark"},
    {2139, "Patch"}, {2140, "Img1"}, {2141, "Barrd"}, {2142, "Barpr"}, {2143, "Jobs"}, {2144, "Skew"},
    {2145, "Gray"}, {2146, "Text"}, {2147, "Chain"}, {2148, "Timer"}, {2149, "lca"}, {2150, "Uart"},
    {2151, "Image"}, {2152, "Comp"}, {2153, "Scanner"}, {2154, "Printer"}, {2155, "Clock"}, {2156, "SCSI..."},
    {2157, "Mingen"}, {2158, "Undefined process loading."},
};

}  // namespace
}  // namespace zvdlg

ZWIN_RESOURCES(nullptr, zvdlg::kResetTexts)
