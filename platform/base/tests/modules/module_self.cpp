// A tiny library that asks for its own handle while it loads, as libraries
// that find their resources by an address of their own do; its export counts
// the calls since it was loaded, so a fresh load shows in the count.

#include "win/export.h"
#include "win/module.h"

namespace {
int calls = 0;
const HMODULE self = GetModuleHandleA("ZwTestSelf.dll");
}  // namespace

ZEXPORT int X() { return 300 + ++calls; }

ZEXPORT HMODULE Self() { return self; }
