#pragma once
// Settings tables: the description of every numbered setting of an engine
// object (where its value lives in the object, its type, width, count,
// range, capability words, default and name) and the one checked way to
// read, write, default, load, save and copy those settings.
//
// The object is a plain block of memory owned by the caller; a table never
// owns it. Fields of the object may sit at any byte offset.

#include "win/handles.h"
#include "win/types.h"
#include "zcl/export.h"
#include "zerr.h"

// A table is a token of the process handle table.
typedef HANDLE ZCLSETTable;
#define ZWIN_KIND_ZCLSETTABLE (ZWIN_KIND_LIBRARY_FIRST + 0x01)

// Types of settings, with the element width the table keeps for them.
enum ZCLSETType : DWORD {
  ZCLSET_INT = 1,       // signed integer, 4 bytes, signed range test
  ZCLSET_UINT = 2,      // unsigned integer, 4 bytes
  ZCLSET_WORD = 3,      // 16-bit word, 2 bytes
  ZCLSET_DWORD = 4,     // double word or handle, 4 bytes
  ZCLSET_BOOL = 5,      // boolean stored 0 or 1, 4 bytes
  ZCLSET_FLAGS = 6,     // flag set checked against a capability mask, 4 bytes
  ZCLSET_BIT = 7,       // bit(s) of a 32-bit field, 4 bytes
  ZCLSET_FLAGS16 = 8,   // 16-bit flag set, 2 bytes
  ZCLSET_BIT16 = 9,     // bit(s) of a 16-bit field, 2 bytes
  ZCLSET_BINARY = 10,   // binary block, width given by the caller
  ZCLSET_STRING = 11,   // NUL-terminated string, width given by the caller
  ZCLSET_LONG = 12,     // signed long, 4 bytes, signed range test
  ZCLSET_FLAGSET = 13,  // flag set as ZCLSET_FLAGS, 4 bytes
  ZCLSET_BITSET = 14,   // bit(s) as ZCLSET_BIT, 4 bytes
  ZCLSET_FUNIT = 15,    // Funit measurement, 4 bytes, range test by unit
  ZCLSET_LIST = 16,     // pointer to a ZCLAlloc block: DWORD byte count, then
                        // the bytes; the element is pointer-sized
};

// Entry flags.
enum ZCLSETFlags : DWORD {
  ZCLSET_F_READONLY = 0x01,    // ZCLSETSet gives -11; INI load skips it
  ZCLSET_F_NOREAD = 0x02,      // reading the value gives -12
  ZCLSET_F_NOINILOAD = 0x04,   // INI load skips it
  ZCLSET_F_NOINISAVE = 0x08,   // INI save skips it
  ZCLSET_F_NORANGE = 0x10,     // no range test on write
  ZCLSET_F_FIXEDCAP = 0x20,    // the capability is the entry's own word
  ZCLSET_F_NOINIT = 0x40,      // Initialize leaves it alone
  ZCLSET_F_ZEROOK = 0x80,      // flag sets: 0 is always accepted
  ZCLSET_F_SINGLE = 0x100,     // the value must have exactly one bit set
  ZCLSET_F_NOCAPTEST = 0x200,  // no capability test on write
  ZCLSET_F_PERCENT = 0x400,    // type 8: bit 15 set means a percentage 0..100
  ZCLSET_F_NOCOPY = 0x800,     // DataCopy skips it
  ZCLSET_F_MINFIELD = 0x1000,  // the minimum is an object field
  ZCLSET_F_MAXFIELD = 0x2000,  // the maximum is an object field
};

// Negative indexes of ZCLSETGet and ZCLSETSet: properties of an entry.
enum : LONG {
  ZCLSET_IDX_CAP = -1,        // capability
  ZCLSET_IDX_CAP2 = -2,       // second capability word
  ZCLSET_IDX_MIN = -3,        // minimum
  ZCLSET_IDX_MAX = -4,        // maximum
  ZCLSET_IDX_COUNT = -5,      // element count
  ZCLSET_IDX_NAME = -6,       // name
  ZCLSET_IDX_TYPE = -7,       // type
  ZCLSET_IDX_ELEMSIZE = -8,   // element size
  ZCLSET_IDX_RESERVED = -9,   // always 0
  ZCLSET_IDX_FLAGS = -10,     // flags
  ZCLSET_IDX_ORDINAL = -11,   // id of the n-th entry (id argument = n)
  ZCLSET_IDX_VALIDATE = -12,  // Set only: test a value without storing it
};

// Creates an empty table. -32502 for a null out pointer, -9 when memory is
// short; *table is written only on success.
ZCLAPI ZERR WINAPI ZCLSETTableCreate(ZCLSETTable* table);

// Frees the table and its entries (not the objects it describes, nor list
// blocks inside them: see ZCLSETTableCleanup). -16 for a bad handle.
ZCLAPI ZERR WINAPI ZCLSETTableDestroy(ZCLSETTable table);

// Adds one entry. Words, in order:
//   id           the setting id (group in the high word)
//   flags        ZCLSETFlags
//   group        group mask, tested against the caller's include/exclude
//   minimum, maximum   range (types 1-4, 12, 15); with ZCLSET_F_MINFIELD /
//                ZCLSET_F_MAXFIELD instead the byte offsets of object fields
//   bitMask      the bit(s) of the stored word a bit type stands for
//   secondInit   the value Initialize writes into the second word
//   capability   the fixed capability (ZCLSET_F_FIXEDCAP), else the value
//                Initialize writes into the object's capability word
//   defaultValue the default: a number; for types 11 and 16 a pointer to a
//                NUL-terminated string, for type 10 a pointer to one
//                element's bytes
//   name         NUL-terminated name and INI key, or null
//   type         ZCLSETType
//   elementSize  bytes per element; only types 10 and 11 keep the caller's
//                value (type 16 elements are pointer-sized, the others take
//                their type's width)
//   valueOffset  offset of element 0 in the object; 0 = no storage
//   capOffset    offset of the object's capability word; 0 = none
//   secondOffset offset of the object's second capability word; 0 = none
//   totalSize    bytes of all elements (count = totalSize / elementSize;
//                for lists a multiple of sizeof(void*))
//   initialMinimum, initialMaximum  what Initialize writes into the
//                minimum and maximum fields
// The table copies the words; name and default strings stay the caller's
// and must outlive the table.
// Statuses: -16 bad handle; -82 flag 0x80 or 0x100 on a type other than
// 5-9, 13, 14, or flag 0x400 on a type other than 8; -32508 type outside
// 1..16; -25 id already present; -9 memory short.
ZCLAPI ZERR WINAPI ZCLSETAdd(ZCLSETTable table, DWORD id, DWORD flags, DWORD group, LONG minimum,
                             LONG maximum, DWORD bitMask, DWORD secondInit, DWORD capability,
                             DWORD_PTR defaultValue, const char* name, DWORD type,
                             DWORD elementSize, DWORD valueOffset, DWORD capOffset,
                             DWORD secondOffset, DWORD totalSize, LONG initialMinimum,
                             LONG initialMaximum);

// Removes one entry. -16 bad handle, -25 id not present.
ZCLAPI ZERR WINAPI ZCLSETDel(ZCLSETTable table, DWORD id);

// The number of entries. -16 bad handle, -32502 null out pointer.
ZCLAPI ZERR WINAPI ZCLSETRecCnt(ZCLSETTable table, DWORD* count);

// Reads element `index` of setting `id` of `object` into the size-byte
// buffer `out`, converting to the caller's width (a narrower buffer is
// accepted when the dropped high bytes are 0x00 then 0xFF; signed types
// sign-extend). Bit types give 1 or 0. A list element (type 16) gives the
// address of its data (after the byte count) or null, into a buffer of
// sizeof(void*) bytes.
// A negative index reads a property instead (ZCLSET_IDX_*): capability,
// second word, minimum and maximum need an object; the count needs a
// 4-byte buffer; the name is cut to size with -27; ZCLSET_IDX_ORDINAL takes
// `id` as an ordinal n and gives the n-th smallest id (size 4; -24 when n is
// not below the count); -12 and below give -33.
// The group test (values only): the entry's group without the exclude bits
// must lie within include, else -130; *groupOut (optional) receives the
// failing bits exclusive-or include, or 0 when the test passes.
// Statuses: -16 bad handle, -25 unknown id, -158 index beyond the count,
// -32502 null out or object, -32506 bad size, -1 setting without storage,
// -12 setting not readable, -130 group, -27 text or block cut, -33 property
// the entry does not have.
ZCLAPI ZERR WINAPI ZCLSETGet(ZCLSETTable table, const void* object, DWORD id, LONG index,
                             DWORD size, DWORD include, DWORD exclude, void* out, DWORD* groupOut);

// Writes element `index` of setting `id`. `value` is the number itself for
// types 1-9 and 12-15 (its low `size` bytes, size at most sizeof(DWORD_PTR))
// and a pointer to the data for types 10, 11 and 16 (size = the data's
// byte count; a string's own terminator decides its length; a null list
// value empties the element). A list write frees the element's old block
// and stores a new ZCLAlloc block owned by the object (freed by the next
// write or by ZCLSETTableCleanup).
// The write is tested, in order: group (-130), capability (-33; -26 for a
// percentage above 100; -4 for a type without capability words), range
// (-26). Bit types set or clear their bit mask in the stored word.
// Negative indexes: -1 and -2 write the capability and second words (a
// non-zero value stores the bit mask for bit types), -3 and -4 the minimum
// and maximum fields, -12 runs the tests on element 0 without storing;
// -5, -6 and below -12 give -33, -7 to -11 give -11.
// Statuses as ZCLSETGet, and: -11 read-only, -108 null object, -4 setting
// without storage, -32506 a number's size of 0 or above sizeof(DWORD_PTR)
// or a value too wide for the element, -27 string or block cut (the cut
// data is stored), -9 memory short. A failed write leaves the element unchanged, except a list
// element whose old block was freed.
ZCLAPI ZERR WINAPI ZCLSETSet(ZCLSETTable table, void* object, DWORD id, LONG index, DWORD size,
                             DWORD include, DWORD exclude, DWORD_PTR value, DWORD* groupOut);

// Gives a new object every entry's capability word, second word, minimum
// and maximum fields and default (each element), through the checked write
// path with every group allowed; entries flagged ZCLSET_F_NOINIT are left
// alone. Stops at the first failure, which it returns (a default outside its
// range or capability fails). A list element's old block is freed, so list
// elements of a new object must be null (give it zero-filled memory).
// -16 bad handle, -32502 null object.
ZCLAPI ZERR WINAPI ZCLSETTableInitialize(ZCLSETTable table, void* object);

// Frees every list block (type 16) of the object and empties its elements.
// Call before freeing an object that has list settings. -16 bad handle,
// -32502 null object.
ZCLAPI ZERR WINAPI ZCLSETTableCleanup(ZCLSETTable table, void* object);

// Loads the object's settings from one INI section, one key per entry name
// (element 0 only). Entries flagged read-only or ZCLSET_F_NOINILOAD, or
// failing the group test, are passed over; an absent or empty key keeps a
// number (a string takes its default). -33 for an entry without a name or
// of type 10, -32508 for type 16; other statuses of the profile read or the
// checked write are returned and stop the load.
ZCLAPI ZERR WINAPI ZCLSETTableIniRead(ZCLSETTable table, void* object, const char* iniFile,
                                      const char* section, DWORD include, DWORD exclude);

// Saves element 0 of every entry not flagged ZCLSET_F_NOINISAVE and passing
// the group test to one INI section: strings as text, everything else as
// signed decimal. Statuses as ZCLSETTableIniRead.
ZCLAPI ZERR WINAPI ZCLSETTableIniWrite(ZCLSETTable table, void* object, const char* iniFile,
                                       const char* section, DWORD include, DWORD exclude);

// Copies the settings of `source` into `destination` (capability and second
// words, then every element through the checked paths with include 0 and
// exclude 0, so an entry of a group other than 0 stops the copy with -130).
// Entries flagged ZCLSET_F_NOCOPY or failing the caller's group test are
// passed over; list entries give -32508. -16 bad handle, -32502 null object.
ZCLAPI ZERR WINAPI ZCLSETTableDataCopy(ZCLSETTable table, const void* source, void* destination,
                                       DWORD include, DWORD exclude);

// The typed copy every read and write ends in: element srcIndex of srcSize
// bytes at src into element dstIndex of dstSize bytes at dst.
//   type 11: the string (to its terminator, at most srcSize bytes) is copied
//            and terminated; cut to dstSize - 1 characters with -27.
//   type 10: the element is zero-filled and min(dstSize, srcSize) bytes
//            copied; -27 when dstSize is the smaller.
//   others:  little-endian integers; narrowing is refused with -32506 unless
//            the dropped high bytes are a run of 0x00 then a run of 0xFF;
//            widening zero-fills (types 1 and 12 sign-extend).
// Statuses: -26 types differ or are 0, -32506 dstSize 0, -32502 null
// pointer, -32508 type outside 1..16.
ZCLAPI ZERR WINAPI ZCLSETCopy(DWORD dstType, DWORD dstSize, DWORD dstIndex, void* dst,
                              DWORD srcType, DWORD srcSize, DWORD srcIndex, const void* src);
