#pragma once
// TWAIN_32.DLL, the source manager stand-in. An application loads it by name
// (LoadLibraryA("TWAIN_32")) and binds its exports by name; data sources
// reach it the same way to send their notifications.
//
// All calls come on the application's thread, as with the system's manager;
// the manager takes no lock.

#include "twain/protocol.h"

#define TWAIN32API extern "C" ZWINAPI_EXPORT

// The manager's entry: triplets of an application to the manager (pDest
// null: DAT_PARENT, DAT_IDENTITY, DAT_STATUS), to an open source (pDest that
// source's identity: passed to its DS_Entry, the answer returned unchanged;
// DAT_CALLBACK / MSG_REGISTER_CALLBACK is kept by the manager), and of a
// source to its application (DG_CONTROL / DAT_NULL with MSG_XFERREADY,
// MSG_CLOSEDSREQ, MSG_CLOSEDSOK or MSG_DEVICEEVENT). Failures answer
// TWRC_FAILURE with a condition code that DAT_STATUS with pDest null reads:
// TWCC_SEQERROR for a triplet in the wrong manager state, TWCC_BADDEST for a
// source that is not open by the caller, TWCC_NODS when no source can be
// opened, TWCC_BADVALUE for a null pOrigin or pData where one is needed,
// TWCC_BADPROTOCOL for a triplet the manager does not know.
TWAIN32API TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                               TW_MEMREF pData);

// Adds a source by path (Windows or native) to those found in
// C:\WINDOWS\TWAIN_32 and the folders one level below it, and returns the Id
// the manager gives that file (the Id its identity carries when listed, by
// which MSG_OPENDS opens it); 0 for a null path or one that names no file.
// Whether it is a source is judged when the sources are listed: a file that
// is not a library, or a library without DS_Entry, is never listed.
TWAIN32API TW_UINT32 zwin_twain_add_source(LPCSTR path);

// A notification a source sent to its application, as the manager
// delivered it.
typedef struct ZwinTwainNotification {
  TW_UINT32 source_id;
  TW_UINT32 application_id;
  TW_UINT16 message;   // MSG_XFERREADY, MSG_CLOSEDSREQ ...
  TW_UINT16 delivery;  // ZWIN_TWAIN_POSTED, ZWIN_TWAIN_CALLED or ZWIN_TWAIN_UNDELIVERED
} ZwinTwainNotification;

#define ZWIN_TWAIN_UNDELIVERED 0u
// Posted to the application's window (the one of MSG_OPENDSM) as
// ZWIN_TWAIN_NOTIFY_MESSAGE, wParam the TWAIN message, lParam the source's
// Id; the application's loop hands it to the source with MSG_PROCESSEVENT.
#define ZWIN_TWAIN_POSTED 1u
// Given to the application's callback (DAT_CALLBACK) instead.
#define ZWIN_TWAIN_CALLED 2u
#define ZWIN_TWAIN_NOTIFY_MESSAGE 0x0000u  // WM_NULL: no window procedure acts on it

// Copies up to `capacity` recorded notifications, oldest first, and returns
// how many are recorded.
TWAIN32API UINT zwin_twain_notifications(ZwinTwainNotification* out, UINT capacity);
TWAIN32API void zwin_twain_clear_notifications(void);

typedef TW_UINT32 (*ZwinTwainAddSourceProc)(LPCSTR path);
typedef UINT (*ZwinTwainNotificationsProc)(ZwinTwainNotification* out, UINT capacity);
