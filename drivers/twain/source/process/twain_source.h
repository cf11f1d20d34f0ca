#pragma once
// The exports of the TWAIN data source zivra.ds, bound by name.

#include "twain/protocol.h"

// Every triplet an application addresses to the source, passed on by the
// source manager. Answers a TWAIN return code; the condition code of a
// failure is read with DG_CONTROL / DAT_STATUS / MSG_GET. One application
// at a time: while one has the source open, every other caller (and a null
// pOrigin) gets TWRC_FAILURE with TWCC_MAXCONNECTIONS. pData must point at
// the triplet's structure; a null one is refused with TWCC_BADVALUE.
ZEXPORT TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

// The scanning server's notifications, through the callback object: 257
// (a page is ready in the named mapping, or "Non-UI Error") and 258 (the
// scan was cancelled). `msg` is compared in its low 16 bits; `text` is a
// UTF-16 string or null. Answers 0 when the message was taken or ignored
// (both are ignored outside TWAIN states 5 to 7), 20023 for any other
// message.
ZEXPORT LONG DSM_Msg(DWORD msg, const char16_t* text);
