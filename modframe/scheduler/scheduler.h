#pragma once
// The scheduler core that SCHEDMOD.ZPM and WHELK100.ZPM share: a chain of
// up to 20 process modules loaded from the scheduler's INI section, run on
// the current image by command 1, with one kind slot per kind of module.
// The two modules differ only as their Variant says.

#include <cstddef>
#include <span>

#include "zcl310.h"
#include "zpm310.h"

namespace sched {

constexpr DWORD kMaxChain = 20;

// Kind slots, in the order the instance keeps them.
enum Kind : DWORD {
  kBarcode,
  kPatchcode,
  kDespeckle,
  kDeskew,
  kLineRemoval,
  kBorder,
  kDeshade,
  kFilter,
  kFormRec,
  kRotate,
  kClip,
  kSource,  // the board's own module; used by the enhancement scheduler only
  kKindCount,
};

// The private instance behind the frame header.
struct Instance {
  char tag[4];  // ".sch"
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  BOOL bEnable;
  DWORD bEnableCapability;
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;
  ZPMHandle hProcess[kMaxChain];
  DWORD uProcessCount;
  ZPMHandle slots[kKindCount];  // not owned: each also stands in the chain
};

constexpr char kTag[4] = {'.', 's', 'c', 'h'};

// What sets one scheduler module apart.
struct Variant {
  DWORD idGroup;                  // high 16 bits of its own setting ids
  const char* description;        // 0x8003
  const char* versionText;        // 0x8005
  DWORD version;                  // 0x8004
  bool boardModule;               // has the kSource slot, and sets up its rotation module
  std::span<const DWORD> passedOn;  // commands sent to every chained module
  // Shows the module's own dialog for 0x100A (with uActiveDialog 1) over
  // `parent` and returns its result; null: the module has none.
  ZERR (*dialog)(void* instance, HWND parent);

  DWORD id(DWORD number) const { return idGroup | number; }
};

// Own setting numbers (low 16 bits).
constexpr DWORD kEnable = 1;
constexpr DWORD kProcessList = 10;
constexpr DWORD kProcessCount = 11;
constexpr DWORD kListOperation = 12;  // no table entry: takes modules out and puts them in

// The instance at `instance` when it is a live scheduler instance, else null.
Instance* checked(void* instance);

// The module's ZPM_ProcessProc.
ZERR process(const Variant& variant, void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
             DWORD size);

// Parts of it, one file each.
ZERR build_table(const Variant& variant, Instance& self);
ZERR write_defaults(Instance& self);
ZERR run_chain(Instance& self);
ZERR pass_on(Instance& self, DWORD command);
ZERR destroy_chain(Instance& self);
ZERR take_out(Instance& self, LONG index, DWORD_PTR value);
ZERR put_in(Instance& self, LONG index, DWORD_PTR value);
ZERR load_chain(const Variant& variant, Instance& self);
ZERR save_chain(Instance& self);

// Creates a module named in a chain: [Defaults] ZPMPath of "Zivra200.ini",
// a backslash and the name. -32506 when the path would reach 255 characters.
ZERR create_chained(LPCSTR name, ZPMHandle* module);

}  // namespace sched
