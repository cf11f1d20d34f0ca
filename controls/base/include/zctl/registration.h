#pragma once
// Registration of a control library: its type library, its classes, and
// the treat-as link that makes the control's older class id load the
// current one. Each library's DllRegisterServer and DllUnregisterServer set
// its module state and return what these return.

#include "windows.h"

// S_OK; SELFREG_E_TYPELIB (0x80040200) when the type library or a treat-as
// step fails, SELFREG_E_CLASS (0x80040201) when the classes cannot be
// registered.
HRESULT ZivraOcxRegisterServer(REFGUID typelib, REFCLSID older, REFCLSID current);
// S_OK; SELFREG_E_CLASS when the older id's alias or the classes cannot be
// removed, SELFREG_E_TYPELIB when the type library cannot.
HRESULT ZivraOcxUnregisterServer(REFGUID typelib, REFCLSID older, REFCLSID current);
// Makes `from` an alias of `to`, or removes its alias when the two are
// equal; a class without a key gets "CLSID\{from}" first. FALSE after a
// reported failure.
BOOL ZivraOcxTreatAs(REFCLSID from, REFCLSID to);
// Creates the key and closes it again (the text is checked only): 20160 for
// a null root, 20198 for a null path or text, 20099 when it cannot be made.
void ZivraOcxCreateClassKey(HKEY root, LPCSTR path, LPCSTR text);
