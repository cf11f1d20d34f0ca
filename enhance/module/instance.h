#pragma once
// Osprey.zpm: the enhancement process module. It creates WHELK100 (whose
// chain holds the board module and the cleanup modules), forwards almost
// every message to it, starts the settings hub through the command channel
// while a source is open, shows the tray icon, and wraps every command it
// forwards in the trap handling.

#include <cstddef>

#include "hub_proxy.h"
#include "ipl/context.h"
#include "ipl/settings.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zvstg310.h"

class OspreyTrayIcon;

struct OspreyModuleInstance {
  char tag[4];  // "NSRr" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD defaultsDone;  // set by the defaults command
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;
  DWORD dwExecuteTime;
  ZPMHandle hScheduler;
  HIPLSETTINGS iplSettings;
  LONG iplInstance;
  DWORD created;
  DWORD iplReady;
  BOOL firstPage;
  OspreyHubProxy* hub;
  OspreyTrayIcon* tray;
  DWORD stopMode;  // 0 every page, 1 on errors, 2 first page, 3 never
  // Page accounting.
  BOOL batchStarted;
  DWORD sidesLeft;
  DWORD stopCountdown;
  BOOL stopRequested;
  BOOL stopArmed;
  DWORD scanBatchAtStart;
  BOOL frontSide;
  BOOL rescanPending;
  ZVStorageHandle storage;
};

namespace osprey_module {

constexpr char kTag[4] = {'N', 'S', 'R', 'r'};

constexpr const char* kSettingsKey = "Software\\Zivra\\Osprey\\1.0\\Settings";

// Board settings reached through the scheduler.
constexpr DWORD kBoardDuplex = 0x100F0001;
constexpr DWORD kBoardScanBatch = 0x100F000C;
constexpr DWORD kBoardScanJobStarted = 0x100F0421;
constexpr DWORD kBoardTrapMode = 0x100F0819;
constexpr DWORD kBoardFrontSide = 0x100F081B;
constexpr DWORD kBoardImage = 0x100F800B;

constexpr ZERR kUserStop = -610;  // "A user mode stop occured"
constexpr ZERR kCancelled = -52;  // "User cancelled operation"
constexpr ZERR kNoMail = -115;    // "No mail messages available"

// Settings table, defaults (command 3), creation and destruction.
ZERR build_settings(OspreyModuleInstance& self);
ZERR set_defaults(OspreyModuleInstance& self);
ZERR create(OspreyModuleInstance& self, DWORD_PTR value);
ZERR destroy(OspreyModuleInstance& self);

// The scheduler: a message, a command, a board setting read or written.
ZERR call(const OspreyModuleInstance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZERR send(const OspreyModuleInstance& self, DWORD command);
ZERR board_get(const OspreyModuleInstance& self, DWORD id, DWORD* value);
ZERR board_set(const OspreyModuleInstance& self, DWORD id, DWORD value);

// Message 0x1020: every command.
ZERR command(OspreyModuleInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size);
// A command the module passes on, with the trap handling.
ZERR forward_command(OspreyModuleInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size);
// Command 1: preparation, forwarding, trap handling and page accounting.
ZERR process_page(OspreyModuleInstance& self, LONG index, DWORD_PTR value, DWORD size);
// The batch reset: the state cleared and command 12 sent.
ZERR batch_reset(OspreyModuleInstance& self);

// Shows the tray icon (after open) and removes it (close, destroy).
void show_tray(OspreyModuleInstance& self);
void remove_tray(OspreyModuleInstance& self);

}  // namespace osprey_module
