// Raising errors: the error ids' texts, the dispatch exception, the value
// pair lookups.

#include <string>

#include "zctl/ocx_base.h"

namespace {

// The exception of an error id, made before it is thrown: the throw then
// leaves this file's frames with nothing of theirs to clean up, so the
// unwinding never stops on the way to the handler.
COleDispatchException ErrorIdException(LONG id) {
  std::string text;
  CZivraOcx::LoadErrorText(id, text);
  return COleDispatchException::FromScode(static_cast<SCODE>(0x800A0000u | (static_cast<DWORD>(id) & 0xFFFF)), text);
}

}  // namespace

void CZivraOcx::ThrowErrorId(LONG id) {
  if (id == 0) return;
  throw ErrorIdException(id);
}

void CZivraOcx::LoadErrorText(LONG id, std::string& out) {
  char text[512];
  if (id > 0 && LoadStringA(LibraryInstance(), static_cast<UINT>(id), text, sizeof text) > 0) {
    out = text;
    return;
  }
  LoadStringA(LibraryInstance(), ZGERRVBUNKNOWNVBERROR, text, sizeof text);
  out = std::string(text) + std::to_string(id);
}

WORD CZivraOcx::GetExceptionErrorCode(const CException& e) {
  const auto* dispatch = dynamic_cast<const COleDispatchException*>(&e);
  return dispatch != nullptr ? static_cast<WORD>(dispatch->m_scError & 0xFFFF) : 0;
}

namespace {

constexpr ZERR kNullTable = -32502;
constexpr ZERR kNotFound = -26;

const zctl::ValuePair& checked(const zctl::ValuePair* table) {
  if (table == nullptr) CZivraOcx::ThrowErrorId(CZivraOcx::MapZerrStatus(kNullTable));
  return *table;
}

}  // namespace

LONG CZivraOcx::LookupBySecond(const zctl::ValuePair* table, LONG value) {
  for (const zctl::ValuePair* p = &checked(table); p->second != -1; ++p) {
    if (p->second == value) return p->first;
  }
  ThrowErrorId(MapZerrStatus(kNotFound));
  return 0;
}

SHORT CZivraOcx::LookupBySecondShort(const zctl::ValuePair* table, LONG value) {
  return static_cast<SHORT>(LookupBySecond(table, value));
}

LONG CZivraOcx::LookupByFirst(const zctl::ValuePair* table, LONG value) {
  for (const zctl::ValuePair* p = &checked(table); p->first != -1; ++p) {
    if (p->first == value) return p->second;
  }
  ThrowErrorId(MapZerrStatus(kNotFound));
  return 0;
}

LONG CZivraOcx::LookupByFirstShort(const zctl::ValuePair* table, SHORT value) {
  for (const zctl::ValuePair* p = &checked(table); static_cast<SHORT>(p->first) != -1; ++p) {
    if (static_cast<SHORT>(p->first) == value) return p->second;
  }
  ThrowErrorId(MapZerrStatus(kNotFound));
  return 0;
}
