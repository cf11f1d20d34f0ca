// GUIDs as braced text, and ProgIDs.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "registry_text.h"
#include "windows.h"

namespace zwin::com {

std::string guid_text(REFGUID g) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buffer;
}

bool guid_from_text(const std::string& text, GUID& guid) {
  static constexpr const char* kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != std::strlen(kShape)) return false;
  unsigned char bytes[16];
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] != 'X') {
      if (text[i] != kShape[i]) return false;
      continue;
    }
    const char c = text[i];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return false;
    if (n % 2 == 0) bytes[n / 2] = static_cast<unsigned char>(v << 4);
    else bytes[n / 2] |= static_cast<unsigned char>(v);
    ++n;
  }
  guid.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(guid.Data4, bytes + 8, 8);
  return true;
}

namespace {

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

LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }
void CoTaskMemFree(LPVOID block) { std::free(block); }

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return give(guid_text(clsid), text); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return give(guid_text(iid), text); }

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
  if (text[0] == u'{') return guid_from_text(narrow(text), *clsid) ? S_OK : CO_E_CLASSSTRING;
  return CLSIDFromProgID(text, clsid);
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, LPCLSID clsid) {
  if (progid == nullptr || clsid == nullptr) return E_INVALIDARG;
  const std::string name = narrow(progid);
  if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  std::optional<std::string> text = read_text(HKEY_CLASSES_ROOT, name + "\\CLSID");
  if (!text) {
    // A version-independent ProgID names its current version.
    const std::optional<std::string> current = read_text(HKEY_CLASSES_ROOT, name + "\\CurVer");
    if (current && !current->empty() && current->find('\\') == std::string::npos)
      text = read_text(HKEY_CLASSES_ROOT, *current + "\\CLSID");
  }
  if (!text) return CO_E_CLASSSTRING;
  return guid_from_text(*text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progid) {
  if (progid == nullptr) return E_INVALIDARG;
  *progid = nullptr;
  const std::optional<std::string> text = read_text(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(clsid) + "\\ProgID");
  if (!text) return REGDB_E_CLASSNOTREG;
  return give(*text, progid);
}

}  // extern "C"
