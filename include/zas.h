#pragma once
// zas, the attribute store: named, typed values with a confidence, kept in
// reference-counted stores that form a tree. A read that does not find its
// key in a store goes on to the store's parent, so a chain of stores works as
// layers in which later layers add or override values.
//
// A value is addressed by a group name and an attribute name (8-bit
// NUL-terminated strings). The key is the group, the byte 0xB3, then the
// attribute; an empty (or null) attribute name stands for "Value". The group
// must not be empty.
//
// Readers return a lookup result besides the negative statuses:
//   0 found in this store, 1 found in an ancestor, 2 not found (the out values
//   are then left as they were unless said otherwise).
// Statuses shared by every function: -16 for a null, stale or foreign store
// handle; -24 for an empty or null group, or a null out pointer.
//
// Readers do not check the type: reading a key with the function of another
// type gives the stored number (or its 8 bytes) as that type; a number is
// never read as a pointer.
//
// Ownership: a STRING or BUFFER value owns its copy; an IMAGE value set
// through ZAS_SetSettingImage owns its image descriptor, which is deleted
// (DeleteImageDesc) when the value is deleted, replaced by another descriptor
// or its store is destroyed. A store value owns its store only when it was set with a Child
// setter, which makes the holder the store's parent; references taken on a
// child count for each of its ancestors. A tree of stores is used from one
// thread at a time.

#include "stgfilter.h"
#include "win/handles.h"
#include "win/types.h"
#include "zerr.h"

// A store is a token of the process handle table.
typedef HANDLE ZASStore;
#define ZWIN_KIND_ZASSTORE (ZWIN_KIND_LIBRARY_FIRST + 0x40)

#define ZASAPI extern "C" ZWINAPI_EXPORT

// Value types; the names are also those of the file form.
enum ZASType : DWORD {
  ZAS_TYPE_UNDEFINED = 0,       // "UNDEFINED"
  ZAS_TYPE_ATTRIBUTESTORE = 1,  // "ATTRIBUTESTORE": another store
  ZAS_TYPE_DWORD = 2,           // "DWORD"
  ZAS_TYPE_DOUBLE = 3,          // "DOUBLE"
  ZAS_TYPE_STRING = 4,          // "STRING"
  ZAS_TYPE_BUFFER = 5,          // "BUFFER"
  ZAS_TYPE_IMAGE = 6,           // "IMAGE": an image descriptor (ImageDesc)
};

// Lookup results of the readers.
enum : ZERR {
  ZAS_FOUND = 0,
  ZAS_FOUND_IN_ANCESTOR = 1,
  ZAS_NOT_FOUND = 2,
};

// The confidence the setters without a confidence argument store.
#define ZAS_DEFAULT_CONFIDENCE 100u

// ---- Stores and references ------------------------------------------------

// A new empty store with one reference, no parent and the path "Root".
// -24 null out pointer, -9 memory short.
ZASAPI ZERR WINAPI ZAS_Create(ZASStore* store);

// Adds one reference to the store and to each of its ancestors; 0.
ZASAPI ZERR WINAPI ZAS_AddRef(ZASStore store);

// Removes one reference from the store and from each ancestor. -24 when the
// store's count was already 0 or less (nothing changes). When the top of the
// tree reaches 0 it is destroyed with every child store whose count is 0; a
// child store lives until its parent is destroyed. -1 when a child store
// that is still referenced stops the destruction.
ZASAPI ZERR WINAPI ZAS_Release(ZASStore store);

// The parent store, or 0; no reference is added.
ZASAPI ZERR WINAPI ZAS_GetParent(ZASStore store, ZASStore* parent);

// ---- Confidence -----------------------------------------------------------

// The value's confidence, searched through the ancestors.
ZASAPI ZERR WINAPI ZAS_GetConfidence(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence);

// Changes the confidence of a value of this store only: 0, or 2 when the key
// is not in this store.
ZASAPI ZERR WINAPI ZAS_SetConfidence(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence);

// ---- Setting ----------------------------------------------------------------
// A set finds the key in this store only: an existing value is overwritten
// with the new type, size, confidence and content (its old content released
// by its old type); a new key gets a new value. -9 when memory is short (a
// new key is then not added). The setters without a confidence store 100.

ZASAPI ZERR WINAPI ZAS_SetSettingDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD value);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                 DWORD value);
ZASAPI ZERR WINAPI ZAS_SetSettingDouble(ZASStore store, LPCSTR group, LPCSTR name, double value);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceDouble(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                  double value);

// A NUL-terminated string, copied (size: its length + 1). -24 null text.
ZASAPI ZERR WINAPI ZAS_SetSettingString(ZASStore store, LPCSTR group, LPCSTR name, LPCSTR value);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceString(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                  LPCSTR value);

// `size` bytes copied from `data`; a size of 0 stores an empty value. -24
// null data with a non-zero size.
ZASAPI ZERR WINAPI ZAS_SetSettingBuffer(ZASStore store, LPCSTR group, LPCSTR name, LPCVOID data, DWORD size);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceBuffer(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                  LPCVOID data, DWORD size);

// An image descriptor; the store takes it over. Replacing an IMAGE value with
// another non-null descriptor deletes the previous one; setting the same
// descriptor again keeps it; setting 0 drops the previous handle without
// deleting it.
ZASAPI ZERR WINAPI ZAS_SetSettingImage(ZASStore store, LPCSTR group, LPCSTR name, ImageDesc image);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceImage(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                 ImageDesc image);

// Another store (-16 when it is not a live store), held without a link. Its
// path becomes this store's path, 0xB3 and the key.
ZASAPI ZERR WINAPI ZAS_SetSettingAttrStore(ZASStore store, LPCSTR group, LPCSTR name, ZASStore value);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceAttrStore(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence,
                                                     ZASStore value);

// The same, then `value` becomes a child of `store`: `store` and its
// ancestors receive the child's count of references. -82 when `store` is the
// child itself or one of its descendants (the value stays stored, nothing is
// linked). A child that had another parent is moved: its references leave
// the old ancestors.
ZASAPI ZERR WINAPI ZAS_SetSettingAttrStoreChild(ZASStore store, LPCSTR group, LPCSTR name, ZASStore value);
ZASAPI ZERR WINAPI ZAS_SetSettingConfidenceAttrStoreChild(ZASStore store, LPCSTR group, LPCSTR name,
                                                          DWORD confidence, ZASStore value);

// ---- Reading ------------------------------------------------------------------
// Each takes store, group, name; the "Confidence" variants an out confidence
// next. Results 0, 1, 2 or a negative status.

ZASAPI ZERR WINAPI ZAS_GetSettingDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD* value);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                                 DWORD* value);

// The low byte of the stored 32-bit word.
ZASAPI ZERR WINAPI ZAS_GetSettingByte(ZASStore store, LPCSTR group, LPCSTR name, BYTE* value);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceByte(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                                BYTE* value);

ZASAPI ZERR WINAPI ZAS_GetSettingDouble(ZASStore store, LPCSTR group, LPCSTR name, double* value);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceDouble(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                                  double* value);

// Copies the string into `buffer` of `size` bytes. A value of size 0 leaves
// the buffer (and the confidence) untouched. -27 when the buffer is smaller
// than the value: the buffer then holds the start of the text and a NUL at
// its last byte.
ZASAPI ZERR WINAPI ZAS_GetSettingString(ZASStore store, LPCSTR group, LPCSTR name, LPSTR buffer, DWORD size);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceString(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                                  LPSTR buffer, DWORD size);

// Copies the smaller of *size and the value's size into `buffer`. -27 when
// *size is below the value's size (*size unchanged); otherwise *size becomes
// the value's size. A value of size 0 touches nothing.
ZASAPI ZERR WINAPI ZAS_GetSettingBuffer(ZASStore store, LPCSTR group, LPCSTR name, LPVOID buffer, DWORD* size);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceBuffer(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                                  LPVOID buffer, DWORD* size);

// The image descriptor; the store keeps owning it.
ZASAPI ZERR WINAPI ZAS_GetSettingImage(ZASStore store, LPCSTR group, LPCSTR name, ImageDesc* image);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceImage(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                                 ImageDesc* image);

// The held store with one reference added for the caller (release it).
// ZAS_GetSettingAttrStore writes *value for results 0 and 1 only; the
// Confidence variant writes it (0 when not found) in every case.
ZASAPI ZERR WINAPI ZAS_GetSettingAttrStore(ZASStore store, LPCSTR group, LPCSTR name, ZASStore* value);
ZASAPI ZERR WINAPI ZAS_GetSettingConfidenceAttrStore(ZASStore store, LPCSTR group, LPCSTR name,
                                                     DWORD* confidence, ZASStore* value);

// The value's size in bytes and its type (ZASType).
ZASAPI ZERR WINAPI ZAS_GetSettingSize(ZASStore store, LPCSTR group, LPCSTR name, DWORD* size);
ZASAPI ZERR WINAPI ZAS_GetSettingType(ZASStore store, LPCSTR group, LPCSTR name, DWORD* type);

// ---- Other ----------------------------------------------------------------------

// Removes a key of this store (2 when absent) and deletes its content. A
// child store held there is destroyed with it; -1 when that child is still
// referenced (the key stays).
ZASAPI ZERR WINAPI ZAS_DeleteSetting(ZASStore store, LPCSTR group, LPCSTR name);

// Walks the distinct groups of this store in key order. An empty buffer asks
// for the first group (it stays empty for an empty store); otherwise the
// buffer names the current group and receives the next one, or an empty
// string after the last. -24 null buffer, size 0, or a current group without
// keys here; -27 when the next group was cut to the buffer (NUL at its last
// byte).
ZASAPI ZERR WINAPI ZAS_IterateSetting(ZASStore store, LPSTR group, DWORD size);

// Walks the attributes of one group of this store in key order: an empty
// buffer asks for the first attribute, otherwise the buffer names the
// current one and receives the next, or an empty string after the last.
// -24 null or empty group, null buffer, size 0, or a current attribute that
// is not in this store; -27 when the result was cut (NUL at its last byte).
ZASAPI ZERR WINAPI ZAS_IterateAttribute(ZASStore store, LPCSTR group, LPSTR attribute, DWORD size);

// ---- Files ------------------------------------------------------------------------
// A store is written to an INI-form file, one section per value named by the
// holding store's path, 0xB3, the group, 0xB3 and the attribute, with the
// keys "Size", "Type" and "Value"; held stores follow in their own sections.
// Confidences, reference counts and child links are not saved.

// Writes every value of the store and of the stores its values hold. -13
// when a buffer value cannot be written; profile statuses pass through (the
// sections written before a failure stay).
ZASAPI ZERR WINAPI ZAS_Serialize(ZASStore store, LPCSTR file);

// Adds to the store the values of the file's sections whose holder path is
// the store's path; a key the store holds already keeps its value. Held
// stores come back as new stores (one reference, no parent); IMAGE values
// come back as the numbers written and are never deleted by the store.
// -9 memory short; -180 a section name without holder path, group or
// attribute (or nested too deep); -181 a value that cannot be read or whose
// "Size" does not fit its type or the text; -182 a section without "Type".
// The values added before a failure stay.
ZASAPI ZERR WINAPI ZAS_Deserialize(ZASStore store, LPCSTR file);

// ---- Image trees ------------------------------------------------------------------
// The per-page image tree of a scan: a chain of stores (bags), one appended
// for every processing step of a page, each the child of the one before, so
// a later bag reads every value of the earlier ones and overrides what it
// changes. A root store points at the current bag of each side of the sheet
// ("Current.ImageStore") and at the persistent bags the chains hang under
// ("Current.Persistent_ImageStore"), which live in the user-interface bag
// ("ui.bag"). The side flag reads 1 as the current side and 0 as the other;
// without duplex ("scan_duplex") both are the one side.
// Throughout: -16 for a bad store, -108 for a null out pointer; stores
// handed out carry one reference for the caller; a required bag that is not
// found gives its lookup result (2).

// The bag of a side from "Current.ImageStore" (current) or
// "Current.Persistent_ImageStore" (persistent) of the root or its ancestors.
ZASAPI ZERR WINAPI ZAS_UtilGetCurrentBag(ZASStore root, BOOL side, ZASStore* bag);
ZASAPI ZERR WINAPI ZAS_UtilGetPersistentBag(ZASStore root, BOOL side, ZASStore* bag);

// Appends a new bag to the chain of a side and makes it that side's current
// bag.
ZASAPI ZERR WINAPI ZAS_UtilAppendNewCurrentBag(ZASStore root, BOOL side, ZASStore* bag);

// 1 when the current bag is the front one (also when neither is set); -31
// when exactly one of the current and front bags is set.
ZASAPI ZERR WINAPI ZAS_UtilIsCurrentFront(ZASStore root, BOOL* front);

// With duplex, makes the front (1) or back (0) bag the current one;
// without, does nothing.
ZASAPI ZERR WINAPI ZAS_UtilSetSide(ZASStore root, BOOL front);

// Builds a fresh tree for a new page, destroying the chains of the last
// one. -24 when a chain to discard hangs under no bag; -1 when a bag of it
// is still referenced.
ZASAPI ZERR WINAPI ZAS_UtilReInitImageTree(ZASStore root);

// Sets the chain below `anchor` aside (under "Current.Saved_ImageStore") and
// starts a fresh bag there; a chain set aside before stays and the current
// one is destroyed instead.
ZASAPI ZERR WINAPI ZAS_UtilSaveCurrentImageTree(ZASStore root, ZASStore anchor);

// Destroys the chain from `bag` on and brings back the chain set aside under
// its parent; its last bag becomes current. -24 when the bag has no parent,
// -149 when nothing was set aside.
ZASAPI ZERR WINAPI ZAS_UtilRestoreSavedImageTree(ZASStore root, ZASStore bag);

// Appends a bag holding `image` (which the tree takes over) and whether it
// is cached. The image of the current bag is deleted first when it is not
// cached and has the new image's bits per sample and samples per pixel.
ZASAPI ZERR WINAPI ZAS_UtilUpdateStoredImages(ZASStore root, ImageDesc image, BOOL cached);

// The board resolution to scan at for the current bag's zoom
// ("scan_zoom_percent", 100) and wanted resolution
// ("Destination.Vertical_DPI", 200): the first of the mask's resolutions
// (bits 0-7: 75, 100, 150, 200, 240, 300, 400, 600 dpi) at or above the need,
// else the last; and the percent that scales it to the wanted resolution.
// -57 when the mask has none of those bits.
ZASAPI ZERR WINAPI ZAS_UtilGetZoomedACBDPI(ZASStore root, DWORD mask, DWORD* code, DWORD* percent);

// The user-interface bag's "scanner_is_black_background" (0 when absent);
// the setters write it and "auto_crop_capable" into the user-interface bag,
// or into the defaults bag ("defaults.bag").
ZASAPI ZERR WINAPI ZAS_UtilGetScannerIsBlackBackground(ZASStore root, BOOL* flag);
ZASAPI ZERR WINAPI ZAS_UtilSetScannerIsBlackBackground(ZASStore root, BOOL flag);
ZASAPI ZERR WINAPI ZAS_UtilSetScannerIsBlackBackgroundDefault(ZASStore root, BOOL flag);

// "<scanner name>.<resolution>.<width>.front" (or "back") from the current
// bag. -1 when a number has more than 4 characters; -27 when cut to the
// buffer (NUL at its last byte).
ZASAPI ZERR WINAPI ZAS_UtilGenerateBatchAttributeName(ZASStore root, LPSTR buffer, DWORD size);
