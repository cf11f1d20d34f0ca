// Local servers: not reached from this build.

#include "activation.h"
#include "registry_text.h"

namespace zwin::com {

HRESULT local_class_object(REFCLSID clsid, REFIID, void** object) {
  *object = nullptr;
  if (!key_exists(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(clsid) + "\\LocalServer32")) return REGDB_E_CLASSNOTREG;
  return CO_E_SERVER_EXEC_FAILURE;
}

}  // namespace zwin::com
