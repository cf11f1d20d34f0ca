// ProgIDs and their class ids.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "registry_text.h"
#include "windows.h"

namespace zwin::com {

namespace {

// Hands text out as a NUL-ended block from CoTaskMemAlloc, which the caller frees with
// CoTaskMemFree. The out pointer is null whenever a call with a valid one fails.
HRESULT give(const std::string& text, LPOLESTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  const std::u16string wide = zwin::ansi_to_wide(text);
  auto* block = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (block == nullptr) return E_OUTOFMEMORY;
  wide.copy(block, wide.size());
  block[wide.size()] = 0;
  *out = block;
  return S_OK;
}

std::string narrow(LPCOLESTR text) { return zwin::wide_to_ansi(std::u16string_view(text)); }

}  // namespace
}  // namespace zwin::com

using namespace zwin::com;

extern "C" {

// malloc may return null for size 0, which callers would take for lack of memory, so at least one
// byte is asked for.
LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }
void CoTaskMemFree(LPVOID block) { std::free(block); }

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return give(guid_text(clsid), text); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return give(guid_text(iid), text); }

// The size is in characters and must cover the NUL: 39 or more returns 39, while a smaller buffer
// returns 0 and is not written.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
  const std::u16string wide = zwin::ansi_to_wide(guid_text(guid));
  if (text == nullptr || size < static_cast<int>(wide.size()) + 1) return 0;
  wide.copy(text, wide.size());
  text[wide.size()] = 0;
  return static_cast<int>(wide.size()) + 1;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
  if (text == nullptr || iid == nullptr) return E_INVALIDARG;
  return guid_from_text(narrow(text), *iid) ? S_OK : E_INVALIDARG;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (text == nullptr || clsid == nullptr) return E_INVALIDARG;
  // An opening brace decides how the text is read: with one it must be a whole class id, without
  // one it is looked up as a ProgID.
  if (text[0] == u'{') return guid_from_text(narrow(text), *clsid) ? S_OK : CO_E_CLASSSTRING;
  return CLSIDFromProgID(text, clsid);
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, LPCLSID clsid) {
  if (progid == nullptr || clsid == nullptr) return E_INVALIDARG;
  const std::string name = narrow(progid);
  // The name becomes part of a registry path, where a backslash would lead to some other, deeper
  // key. An empty name would give a path without a ProgID.
  if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  std::optional<std::string> text = read_text(HKEY_CLASSES_ROOT, name + "\\CLSID");
  if (!text) {
    // A version-independent ProgID names its current version.
    const std::optional<std::string> current = read_text(HKEY_CLASSES_ROOT, name + "\\CurVer");
    // The current version's name comes from the registry and becomes a path in turn, so it gets
    // the same checks. Only one such step is made; that name's own CurVer is not followed.
    if (current && !current->empty() && current->find('\\') == std::string::npos)
      text = read_text(HKEY_CLASSES_ROOT, *current + "\\CLSID");
  }
  if (!text) return CO_E_CLASSSTRING;
  // A registered value that does not parse gives the same error as an unknown ProgID.
  return guid_from_text(*text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

// Returns the class's registered ProgID in a block the caller must free with CoTaskMemFree. A
// class without that entry gives REGDB_E_CLASSNOTREG, even if its server is registered.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progid) {
  if (progid == nullptr) return E_INVALIDARG;
  *progid = nullptr;
  const std::optional<std::string> text = read_text(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(clsid) + "\\ProgID");
  if (!text) return REGDB_E_CLASSNOTREG;
  return give(*text, progid);
}

}  // extern "C"
