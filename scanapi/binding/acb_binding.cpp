// The binding of the two board libraries: one use count, two module handles
// and one slot per entry, filled in table order on the first bind.

#include "acb_binding.h"

#include <windows.h>

#include <array>
#include <cstring>

#include "zcl/files.h"

namespace zrq::acb {
namespace {

// Loads two DLLs on demand and forwards calls to them through pointers found at run time, counting
// users so that the pair is freed when the last one leaves. All of it works on one shared
// g_binding: AcbDynBind fills it, AcbDynUnbind empties it, and entry hands a thunk its typed
// pointer. The open thunks and the two query thunks bind for themselves; the others work only
// while a reference is held. An open keeps its reference until the matching close thunk drops it,
// so opens and closes must pair up.
enum Library : int { kAccess = 0, kLoader = 1 };

struct Entry {
  Library library;
  // The decorated stdcall name, matched exactly by GetProcAddress. The number after @ is the size
  // of the arguments in bytes: @32 on _AcbReadImage stands for eight arguments of 4 bytes.
  const char* name;
};

// In binding order; the position is the slot.
constexpr Entry kEntries[] = {
    {kAccess, "_AcbResetACBOS@4"},  {kAccess, "_AcbOpen@8"},          {kAccess, "_AcbClose@4"},
    {kAccess, "_AcbBitByte@8"},     {kAccess, "_AcbSwap@8"},          {kAccess, "_AcbReadNByte@16"},
    {kAccess, "_AcbQReadNByte@20"}, {kAccess, "_AcbReadWord@12"},     {kAccess, "_AcbReadImage@32"},
    {kAccess, "_AcbWriteNByte@16"}, {kAccess, "_AcbQWriteNByte@20"},  {kAccess, "_AcbWriteWord@12"},
    {kAccess, "_AcbWriteImage@32"}, {kAccess, "_AcbExecutePCB@12"},   {kAccess, "_AcbUpdatePCB@8"},
    {kAccess, "_AcbGetCFGRecord@12"}, {kAccess, "_AcbGlobalError@4"}, {kLoader, "_LoadAcbOpen@4"},
    {kLoader, "_LoadAcbExecute@12"}, {kLoader, "_LoadAcbClose@0"},    {kAccess, "_AcbLoadFont@16"},
};
// Checks the number of entries only, not their order.
static_assert(std::size(kEntries) == ACB_SERVICE_COUNT);

// Must list the entries in the order of kEntries: kSwap is 4, and kEntries[4] is _AcbSwap@8. If
// two names trade places in one list only, it still compiles, and a thunk then calls the wrong
// export with the wrong arguments.
enum Slot : size_t {
  kResetACBOS, kOpen, kClose, kBitByte, kSwap, kReadNByte, kQReadNByte, kReadWord, kReadImage, kWriteNByte,
  kQWriteNByte, kWriteWord, kWriteImage, kExecutePCB, kUpdatePCB, kGetCFGRecord, kGlobalError, kLoadAcbOpen,
  kLoadAcbExecute, kLoadAcbClose, kLoadFont, kSlotCount
};
static_assert(kSlotCount == ACB_SERVICE_COUNT);

struct Binding {
  // References held, counting the one being made while the first bind is still loading.
  WORD count = 0;
  // Indexed by Library; 0 means not loaded.
  std::array<HMODULE, 2> modules{};
  std::array<FARPROC, ACB_SERVICE_COUNT> slots{};
};
Binding g_binding;

// In the order of the Library values, which index it.
constexpr const char* kLibraryNames[2] = {kAccessLibrary, kLoaderLibrary};

// Libraries come by bare name from the module and system folders only; the
// platform's search never looks in the current folder.
AcbStatus load_libraries() {
  for (int library : {kAccess, kLoader}) {
    HMODULE module = 0;
    if (ZCLLoadDll(kLibraryNames[library], &module) != ZERR_OK || module == 0) return kLoadFailed;
    // Stored at once, so that if the loader library then fails to load, the unbind in AcbDynBind
    // finds the access library's handle and frees it.
    g_binding.modules[library] = module;
  }
  return 0;
}

// Stops at the first missing export and leaves the slots before it filled; AcbDynBind then clears
// them, so one missing name fails the whole bind.
AcbStatus look_up_entries() {
  for (size_t slot = 0; slot < std::size(kEntries); ++slot) {
    HMODULE module = g_binding.modules[kEntries[slot].library];
    if (module == 0) return kNoModule;
    g_binding.slots[slot] = GetProcAddress(module, kEntries[slot].name);
    if (g_binding.slots[slot] == nullptr) return kMissingExport;
  }
  return 0;
}

// The entry of a slot, or the status a plain thunk answers instead.
template <typename Proc>
AcbStatus entry(Slot slot, Proc* proc) {
  // Proc comes from the caller's variable and nothing checks it against the slot, so both must
  // name the same function.
  if (g_binding.count == 0) return kNotBound;
  if (g_binding.slots[slot] == nullptr) return kNullEntry;
  // Through the generic function type, which converts to any other.
  *proc = reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(g_binding.slots[slot]));
  return 0;
}

// A thunk that binds first: the bind's failure, or kNotBound when the count
// is still 0 after it.
AcbStatus bind_for_call() {
  // A failed bind has already given its reference back, so callers return here without an unbind.
  if (AcbStatus status = AcbDynBind()) return status;
  return g_binding.count == 0 ? kNotBound : 0;
}

// Closing thunks: the close status when it is not 0, else the unbind's.
AcbStatus unbind_after(AcbStatus closeStatus) {
  // The unbind runs before the statuses are compared, so the reference is dropped even when the
  // close failed. With a close status of 5 the caller gets 5 and the count still goes down by one.
  AcbStatus unbind = g_binding.count != 0 ? AcbDynUnbind() : 0;
  return closeStatus != 0 ? closeStatus : unbind;
}

}  // namespace

AcbStatus AcbDynBind() {
  // The count goes up before anything is loaded, because the failure path below relies on
  // AcbDynUnbind, which does nothing but answer kNotBound at a count of 0.
  if (g_binding.count++ != 0) return 0;
  AcbStatus status = load_libraries();
  if (status == 0) status = look_up_entries();
  // Takes the count from 1 back to 0, which clears the slots already filled and frees whichever
  // library did load. The status returned stays that of the failed step.
  if (status != 0) AcbDynUnbind();
  return status;
}

AcbStatus AcbDynUnbind() {
  if (g_binding.count == 0) return kNotBound;
  if (--g_binding.count > 0) return 0;
  // Cleared together with the handles, so no slot is left pointing into an unloaded library.
  g_binding.slots.fill(nullptr);
  for (HMODULE& module : g_binding.modules) {
    // One handle can be 0 here, after a bind that loaded only the first library.
    if (module != 0) FreeLibrary(module);
    module = 0;
  }
  return 0;
}

// The shape the plain thunks share: the type of proc picks the cast, the slot picks the export,
// and a failing entry returns before any call is made.
AcbStatus AcbDynResetACBOS(DWORD board) {
  AcbResetACBOSProc proc = nullptr;
  if (AcbStatus status = entry(kResetACBOS, &proc)) return status;
  return proc(board);
}

// When the bind succeeds, the caller owns a reference even if the engine's own open fails, and has
// to drop it; open_board does so.
AcbStatus AcbDynOpen(LPCSTR engine, DWORD* board) {
  if (AcbStatus status = bind_for_call()) return status;
  AcbOpenProc proc = nullptr;
  if (AcbStatus status = entry(kOpen, &proc)) return status;
  return proc(engine, board);
}

AcbStatus AcbDynClose(DWORD board) {
  AcbCloseProc proc = nullptr;
  if (AcbStatus status = entry(kClose, &proc)) return status;
  // The board is closed while the argument is evaluated, so the library is still loaded at that
  // point; only then may the unbind free it.
  return unbind_after(proc(board));
}

AcbStatus AcbDynBitByte(DWORD board, BYTE* record) {
  AcbBitByteProc proc = nullptr;
  if (AcbStatus status = entry(kBitByte, &proc)) return status;
  return proc(board, record);
}

AcbStatus AcbDynSwap(BYTE* record, LPCSTR format) {
  AcbSwapProc proc = nullptr;
  if (AcbStatus status = entry(kSwap, &proc)) return status;
  proc(record, format);
  return 0;
}

AcbStatus AcbDynReadNByte(DWORD board, DWORD address, void* buffer, DWORD count) {
  AcbReadNByteProc proc = nullptr;
  if (AcbStatus status = entry(kReadNByte, &proc)) return status;
  return proc(board, address, buffer, count);
}

AcbStatus AcbDynQReadNByte(DWORD board, DWORD address, void* buffer, DWORD count, DWORD queue) {
  AcbQReadNByteProc proc = nullptr;
  if (AcbStatus status = entry(kQReadNByte, &proc)) return status;
  return proc(board, address, buffer, count, queue);
}

AcbStatus AcbDynReadWord(DWORD board, DWORD address, WORD* word) {
  AcbReadWordProc proc = nullptr;
  if (AcbStatus status = entry(kReadWord, &proc)) return status;
  return proc(board, address, word);
}

AcbStatus AcbDynReadImage(DWORD board, DWORD address, void* buffer, DWORD bytesPerRow, DWORD rows, DWORD boardPitch,
                          DWORD hostPitch, DWORD mode) {
  AcbReadImageProc proc = nullptr;
  if (AcbStatus status = entry(kReadImage, &proc)) return status;
  return proc(board, address, buffer, bytesPerRow, rows, boardPitch, hostPitch, mode);
}

AcbStatus AcbDynWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD count) {
  AcbWriteNByteProc proc = nullptr;
  if (AcbStatus status = entry(kWriteNByte, &proc)) return status;
  return proc(board, buffer, address, count);
}

AcbStatus AcbDynQWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD count, DWORD queue) {
  AcbQWriteNByteProc proc = nullptr;
  if (AcbStatus status = entry(kQWriteNByte, &proc)) return status;
  return proc(board, buffer, address, count, queue);
}

AcbStatus AcbDynWriteWord(DWORD board, DWORD word, DWORD address) {
  AcbWriteWordProc proc = nullptr;
  if (AcbStatus status = entry(kWriteWord, &proc)) return status;
  // A word of 0x12345 is passed as 0x2345.
  return proc(board, word & 0xFFFFu, address);
}

AcbStatus AcbDynWriteImage(DWORD board, const void* buffer, DWORD address, DWORD bytesPerRow, DWORD rows,
                           DWORD hostPitch, DWORD boardPitch, DWORD mode) {
  AcbWriteImageProc proc = nullptr;
  if (AcbStatus status = entry(kWriteImage, &proc)) return status;
  return proc(board, buffer, address, bytesPerRow, rows, hostPitch, boardPitch, mode);
}

AcbStatus AcbDynExecutePCB(DWORD board, BYTE* pcb, DWORD timeoutSeconds) {
  AcbExecutePCBProc proc = nullptr;
  if (AcbStatus status = entry(kExecutePCB, &proc)) return status;
  return proc(board, pcb, timeoutSeconds);
}

AcbStatus AcbDynUpdatePCB(DWORD board, BYTE* pcb) {
  AcbUpdatePCBProc proc = nullptr;
  if (AcbStatus status = entry(kUpdatePCB, &proc)) return status;
  return proc(board, pcb);
}

AcbStatus AcbDynGetCFGRecord(DWORD index, LPSTR engine, AcbCfgValues* values) {
  if (AcbStatus status = bind_for_call()) return status;
  AcbGetCFGRecordProc proc = nullptr;
  AcbStatus status = entry(kGetCFGRecord, &proc);
  // A missing entry skips the call but still reaches the unbind below, so the reference taken
  // above is given back on both paths.
  if (status == 0) status = proc(index, engine, values);
  if (g_binding.count != 0) AcbDynUnbind();
  return status;
}

AcbStatus AcbDynGlobalError(AcbStatus boardStatus, LPSTR text, DWORD length) {
  // Tested before the bind, so there is no reference to undo.
  if (text == nullptr) return kNullTextBuffer;
  if (AcbStatus status = bind_for_call()) return status;
  AcbGlobalErrorProc proc = nullptr;
  if (AcbStatus status = entry(kGlobalError, &proc)) {
    // Balances the bind above, as the normal exit at the end does.
    AcbDynUnbind();
    return status;
  }
  // A length of 0 leaves the buffer untouched. The text is copied before the unbind, since it may
  // lie in the library that the last unbind frees.
  if (length > 0) {
    LPCSTR found = proc(boardStatus);
    const size_t n = found == nullptr ? 0 : strnlen(found, length);
    std::memcpy(text, found, n);
    // A short text ends here: "OK" with length 4 puts the terminator at index 2. For a text that
    // fills the buffer, the next line overwrites the last character: "Board" with length 4 is
    // copied as "Boar" and ends as "Boa".
    if (n < length) text[n] = '\0';
    text[length - 1] = '\0';
  }
  return g_binding.count != 0 ? AcbDynUnbind() : 0;
}

// The reference taken here keeps the loader bound for the AcbDynLoadAcbExecute calls that follow,
// until AcbDynLoadAcbClose drops it.
AcbStatus AcbDynLoadAcbOpen(const LoadAcbOptions* options) {
  if (AcbStatus status = bind_for_call()) return status;
  LoadAcbOpenProc proc = nullptr;
  if (AcbStatus status = entry(kLoadAcbOpen, &proc)) return status;
  return proc(options);
}

AcbStatus AcbDynLoadAcbExecute(DWORD lines, LPCSTR* cursor, DWORD* done) {
  LoadAcbExecuteProc proc = nullptr;
  if (AcbStatus status = entry(kLoadAcbExecute, &proc)) return status;
  return proc(lines, cursor, done);
}

AcbStatus AcbDynLoadAcbClose() {
  LoadAcbCloseProc proc = nullptr;
  if (AcbStatus status = entry(kLoadAcbClose, &proc)) return status;
  return unbind_after(proc());
}

AcbStatus AcbDynLoadFont(DWORD board, LPCSTR file, DWORD fontId, DWORD flag) {
  AcbLoadFontProc proc = nullptr;
  if (AcbStatus status = entry(kLoadFont, &proc)) return status;
  return proc(board, file, fontId, flag & 0xFFFFu);
}

WORD use_count() { return g_binding.count; }

// The range test comes first, so an index of 21 or more answers false without touching the array.
bool entry_bound(size_t index) { return index < g_binding.slots.size() && g_binding.slots[index] != nullptr; }

}  // namespace zrq::acb
