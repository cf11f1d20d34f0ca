// The names of the messages the driver knows, for its exception notice.
// Most end in a blank, as the notice has always shown them.

#include "names.h"

#include <iterator>
#include <string_view>

namespace zvrscan {

namespace {

// Maps message codes to printable names for the notice that the entry shows after a fault.
// message_name searches a constant table and falls back to a fixed word, so it can be used while a
// failure is being handled: it allocates nothing and changes no state. Two checks at compile time
// pin the size of the table and the number of names with a trailing blank.
struct MessageName {
  DWORD code;
  const char* name;
};

// The codes are decimal here, while the notice prints them in hexadecimal: 801 appears as
// "SCAN_PARM_SET_LONG (0x321)", with the blank coming from the name, and 259 as
// "SCAN_DRV_LOAD(0x103)". A name in this table does not mean that the message is handled; 1543,
// for one, has no row in kHandlers and is answered with 0.
constexpr MessageName kNames[] = {
    {256, "SCAN_SET_TOOLS"},
    {257, "SCAN_DRV_HELPNAME"},
    {258, "SCAN_DRV_HELPFUNC"},
    {259, "SCAN_DRV_LOAD"},
    {260, "SCAN_DRV_PERMS"},
    {272, "SCAN_DRV_SETNEXT "},
    {273, "SCAN_DRV_SETDUP"},
    {274, "SCAN_DRV_GETNEXT "},
    {275, "SCAN_DRV_GETDUP"},
    {288, "SCAN_DRV_SET_DIALOG "},
    {289, "SCAN_DRV_ABOUT "},
    {290, "SCAN_DRV_CONFIGURE "},
    {291, "SCAN_DRV_SET_MORE "},
    {292, "SCAN_DRV_AREA_DIALOG "},
    {512, "SCAN_DRV_SET_ERROR "},
    {528, "SCAN_DRV_SET_HERROR "},
    {544, "SCAN_DRV_GET_STRING "},
    {545, "SCAN_DRV_GETINST"},
    {546, "SCAN_DRV_SETINST"},
    {547, "SCAN_DRV_SETHINST"},
    {548, "SCAN_DRV_TOOLS"},
    {768, "SCAN_PARM_CREATE "},
    {769, "SCAN_PARM_DELETE "},
    {784, "SCAN_PARM_GET_LONG "},
    {785, "SCAN_PARM_GET_RATIONAL "},
    {786, "SCAN_PARM_GET_STRING "},
    {788, "SCAN_PARM_GET_LENGTH "},
    {800, "SCAN_PARM_SET_STRING "},
    {801, "SCAN_PARM_SET_LONG "},
    {802, "SCAN_PARM_SET_RATIONAL "},
    {803, "SCAN_TAG_SET_LENGTH"},
    {816, "SCAN_PARM_GET_LONG_DEF "},
    {817, "SCAN_PARM_GET_RATIONAL_DEF "},
    {818, "SCAN_PARM_GET_STRING_DEF "},
    {819, "SCAN_PARM_GET_LENGTH_DEF "},
    {832, "SCAN_PARM_SET_DEFAULT "},
    {833, "SCAN_PARM_GET_FLAGS "},
    {834, "SCAN_PARM_GET_TYPE "},
    {835, "SCAN_PARM_SAVE_VALUE "},
    {836, "SCAN_PARM_FLUSH_VALUE "},
    {837, "SCAN_PARM_RESTORE_VALUE "},
    {838, "SCAN_PARM_SAVE_FILE "},
    {839, "SCAN_PARM_RESTORE_FILE "},
    {840, "SCAN_PARM_SAVE_FILEEX "},
    {841, "SCAN_PARM_RESTORE_FILEEX "},
    {848, "SCAN_PARM_CHECK "},
    {864, "SCAN_PARM_SET_AFFECTCOUNT "},
    {865, "SCAN_PARM_SET_AFFECT "},
    {866, "SCAN_PARM_GET_AFFECTCOUNT "},
    {867, "SCAN_PARM_GET_AFFECT "},
    {880, "SCAN_PARM_SET_LONG_MANY "},
    {881, "SCAN_PARM_SET_SHORT_MANY "},
    {882, "SCAN_PARM_SET_BYTE_MANY "},
    {896, "SCAN_PARM_GET_LONG_MANY "},
    {1024, "SCAN_CHOICE_CREATE1"},
    {1025, "SCAN_CHOICE_CREATE2"},
    {1026, "SCAN_CHOICE_DELETE"},
    {1027, "SCAN_CHOICE_MAXID"},
    {1040, "SCAN_CHOICE_GET_COUNT "},
    {1041, "SCAN_CHOICE_GET_LONG "},
    {1042, "SCAN_CHOICE_GET_RATIONAL "},
    {1043, "SCAN_CHOICE_GET_STRING "},
    {1044, "SCAN_CHOICE_GET_STRING_LEN "},
    {1045, "SCAN_CHOICE_GET_FLAGS "},
    {1056, "SCAN_CHOICE_SET_LONG"},
    {1057, "SCAN_CHOICE_SET_RATIONAL"},
    {1058, "SCAN_CHOICE_SET_ASCII"},
    {1059, "SCAN_CHOICE_SET_NEXT"},
    {1177, "SCAN_DRV_EXTRADRIVER "},
    {1280, "SCAN_DRV_EXTRASTACK "},
    {1281, "SCAN_DRV_EXTRAPAGE "},
    {1282, "SCAN_DRV_EXTRAZONE "},
    {1296, "SCAN_DRV_NDRIVER "},
    {1297, "SCAN_DRV_NSTACK "},
    {1298, "SCAN_DRV_NPAGE "},
    {1299, "SCAN_DRV_NZONE "},
    {1312, "SCAN_DRV_INITIALIZE "},
    {1313, "SCAN_DRV_SSTACK "},
    {1314, "SCAN_DRV_SPAGE "},
    {1315, "SCAN_DRV_SZONE "},
    {1328, "SCAN_DRV_EDRIVER"},
    {1329, "SCAN_DRV_ESTACK "},
    {1330, "SCAN_DRV_EPAGE "},
    {1331, "SCAN_DRV_EZONE "},
    {1344, "SCAN_DRV_GET_TYPE "},
    {1536, "SCAN_DRV_NDATA "},
    {1537, "SCAN_DRV_SDATA "},
    {1538, "SCAN_DRV_DATA "},
    {1539, "SCAN_DRV_FORWARD "},
    {1540, "SCAN_DRV_STACK "},
    {1542, "SCAN_DRV_SCANAHEADCLEAR "},
    {1543, "SCAN_DRV_SENDGAMMA "},
    {1544, "SCAN_DRV_SENDDITHER "},
    {1545, "SCAN_DRV_READGAMMAFILE "},
    {1546, "SCAN_DRV_READDITHERFILE "},
    {1547, "SCAN_DRV_GETREGIONS"},
    {1548, "SCAN_DRV_SENDPARAMS "},
    {1549, "SCAN_DRV_READPARAMS"},
    {1552, "SCAN_DRV_CREAT"},
    {1553, "SCAN_DRV_SEEK"},
    {1554, "SCAN_DRV_CLOSE"},
    {1555, "SCAN_DRV_READ"},
    {1556, "SCAN_DRV_OPEN"},
    {1568, "SCAN_DRV_ASPI_ESCAPE"},
    {1569, "SCAN_DRV_CALIBRATEDLG "},
    {1570, "SCAN_DRV_EJECTPAGE "},
    {1584, "SCAN_DRV_READBARDATA "},
    {1585, "SCAN_DRV_BARDATAREADY "},
    {1586, "SCAN_DRV_UPDATE_STATE"},
    {1587, "SCAN_DRV_OCRDATAREADY"},
    {1588, "SCAN_DRV_READOCRDATA"},
    {1600, "SCAN_DRV_FRONTPANEL_SETSCAN"},
    {1602, "SCAN_DRV_FRONTPANEL_SCANPAGE"},
    {1604, "SCAN_DRV_FRONTPANEL_SCANBATCH"},
    {1605, "SCAN_DRV_REWIND"},
    {1606, "SCAN_DRV_EJECTFILM"},
    {1607, "SCAN_DRV_SENDSCSI"},
    {1792, "SCAN_DRV_USER0"},
};

// Evaluated by the compiler for the check below, so it costs nothing at run time.
constexpr int blank_ended() {
  int count = 0;
  for (const MessageName& n : kNames) {
    if (std::string_view(n.name).ends_with(' ')) ++count;
  }
  return count;
}
// A new name must raise this number, and the one below as well if it ends in a blank; otherwise
// the build stops.
static_assert(std::size(kNames) == 118, "every message the driver knows");
// Guards against an editor or a tidy-up dropping the blanks, which would change the text of the
// notice without any other sign.
static_assert(blank_ended() == 79, "the names that end in a blank");

}  // namespace

// Expects the low word of the message, as caught passes it; with higher bits set, 0x10321 would
// not match 801. The result points to constant text that lives as long as the program and must not
// be freed.
const char* message_name(DWORD code) {
  // The search stops at the first match, so a code entered twice would show only its earlier name.
  // The rows stand in rising order for the reader; the search does not rely on it.
  for (const MessageName& n : kNames) {
    if (n.code == code) return n.name;
  }
  // Never null, because the caller hands the result straight to a %s.
  return "unknown";
}

}  // namespace zvrscan
