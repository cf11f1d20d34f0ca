#pragma once
// Lookup tables of the scanner and task code: the ACE option's density,
// contrast and function bits, and the compression format tables.

#include <array>

#include "win/types.h"
#include "zerr.h"

// -250 "Bad Dunmore ACE Function/Sensitivity combination."
inline constexpr ZERR kZrqAceNotAvailable = -250;
// -32395 "Unsupported compression format".
inline constexpr ZERR kZrqNoFormat = ZERR_UNSUPPORTED_FORMAT;

// One ACE table: rows by sensitivity 0 to 7, columns by function 0 to 4; a
// cell of -1 is a combination the scanner does not have.
using ZrqAceTable = std::array<std::array<LONG, 5>, 8>;

// The cell of a table. -24 for a function above 4 or a sensitivity above 7;
// -250 for a cell of -1 (*cell untouched).
ZERR ZRQAceLookup(const ZrqAceTable& table, DWORD function, DWORD sensitivity, LONG* cell);

// The density code, contrast code and function bits of the ACE option.
// Statuses of ZRQAceLookup, and -32502 for a null out.
ZERR ZRQAceDensity(DWORD function, DWORD sensitivity, WORD* density);
ZERR ZRQAceContrast(DWORD function, DWORD sensitivity, WORD* contrast);
ZERR ZRQAceFunction(DWORD function, DWORD sensitivity, DWORD* bits);

// The dwFormat capability for the data types a scanner reports: the union
// of the format bits of every record sharing a bit with dataTypes.
// -32395 when no record matches (*formats is 0); -32502 for a null out.
ZERR ZRQFormatCapFromScanner(DWORD dataTypes, DWORD* formats);

// The board compression code of the first format bit of `format` in table
// order. -32395 and *code 0 when none; -32502 for a null out.
ZERR ZRQFormatToBoardCode(DWORD format, LONG* code);
