// Settings tables: create, destroy, add and remove entries, count them.

#include <memory>

#include "settings/settings_access.h"

using namespace zcl::settings;

// Gives out settings tables behind handles and edits their entries. Creation registers a
// heap-allocated Table and hands back its token; the other calls turn the token into the Table
// again with resolve and answer ZERR_BAD_HANDLE when that gives null. Entries are checked here and
// then kept by the table's store, which refuses an id it already holds.
ZERR WINAPI ZCLSETTableCreate(ZCLSETTable* table) {
  if (table == nullptr) return ZERR_NULL;
  std::unique_ptr<Table> created(new (std::nothrow) Table);
  if (created == nullptr) return ZERR_NO_MEMORY;
  HANDLE token = zwin_handle_register(ZWIN_KIND_ZCLSETTABLE, created.get());
  if (token == 0) return ZERR_NO_MEMORY;
  // From here the token stands for ownership; on the failure return above, created still owns the
  // table and deletes it.
  created.release();
  *table = token;
  return ZERR_OK;
}

ZERR WINAPI ZCLSETTableDestroy(ZCLSETTable handle) {
  if (resolve(handle) == nullptr) return ZERR_BAD_HANDLE;
  // Takes ownership back, so the table is deleted on return, after its token is unregistered.
  std::unique_ptr<Table> table(zwin::resolve<Table>(handle, ZWIN_KIND_ZCLSETTABLE));
  zwin_handle_unregister(handle, ZWIN_KIND_ZCLSETTABLE);
  // Cleared so that a pointer kept past this point no longer passes as a table.
  table->signature = 0;
  return ZERR_OK;
}

ZERR WINAPI ZCLSETAdd(ZCLSETTable handle, DWORD id, DWORD flags, DWORD group, LONG minimum,
                      LONG maximum, DWORD bitMask, DWORD secondInit, DWORD capability,
                      DWORD_PTR defaultValue, const char* name, DWORD type, DWORD elementSize,
                      DWORD valueOffset, DWORD capOffset, DWORD secondOffset, DWORD totalSize,
                      LONG initialMinimum, LONG initialMaximum) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  const TypeTraits& kind = traits(type);
  bool choiceType = type == ZCLSET_BOOL || kind.flagSet || kind.bits;
  if ((flags & (ZCLSET_F_ZEROOK | ZCLSET_F_SINGLE)) && !choiceType) return kBadCombination;
  if ((flags & ZCLSET_F_PERCENT) && type != ZCLSET_FLAGS16) return kBadCombination;
  // An unknown type carrying ZCLSET_F_PERCENT has already left with kBadCombination, not kBadType.
  if (!valid_type(type)) return kBadType;
  // Every type but blocks and strings keeps its own width.
  DWORD width = kind.size != 0 ? kind.size : elementSize;
  // count() divides totalSize by this width: a 4-byte type with totalSize 12 has 3 elements,
  // whatever elementSize the caller gave. Only the name pointer is kept, so the text must outlive
  // the entry.
  const ZCLSETEntry entry{id,        flags,          group,         minimum,      maximum,
                          bitMask,   secondInit,     capability,    defaultValue, name,
                          type,      width,          valueOffset,   capOffset,    secondOffset,
                          totalSize, initialMinimum, initialMaximum};
  return table->store.add(entry);
}

ZERR WINAPI ZCLSETDel(ZCLSETTable handle, DWORD id) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  return table->store.remove(id);
}

ZERR WINAPI ZCLSETRecCnt(ZCLSETTable handle, DWORD* count) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  if (count == nullptr) return ZERR_NULL;
  *count = table->store.count();
  return ZERR_OK;
}
