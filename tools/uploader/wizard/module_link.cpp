/*
 * Reaches the process module through three functions looked up by name at run time. The lookup
 * happens once, on the first Create, and its result, found or not, serves the whole process. Only
 * Create tests it, so Call and Destroy need an object that Create made.
 */
#include "module_link.h"

#include <windows.h>

namespace uploader {

namespace {

using CreateFn = ZERR(WINAPI*)(LPCSTR, LPCSTR, HANDLE*);
using CallFn = ZERR(WINAPI*)(HANDLE, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
using DestroyFn = ZERR(WINAPI*)(HANDLE);

// The frame's entries, bound once under the names the frame exports them by.
struct Frame {
  CreateFn create = nullptr;
  CallFn call = nullptr;
  DestroyFn destroy = nullptr;
  bool bound() const { return create != nullptr && call != nullptr && destroy != nullptr; }
};

template <typename Fn>
Fn entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const Frame& frame() {
  static const Frame bound = [] {
    Frame f;
    HMODULE library = LoadLibraryA("ZPM310");
    if (library == 0) return f;
    // The @ number counts the argument bytes of a 32-bit stdcall function: three arguments give
    // 12, six give 24.
    f.create = entry<CreateFn>(library, "_ZPM_ProcessCreate@12");
    f.call = entry<CallFn>(library, "_ZPM_CallProcessProc@24");
    f.destroy = entry<DestroyFn>(library, "_ZPM_ProcessDestroy@4");
    return f;
  }();
  return bound;
}

}  // namespace

ZERR ZpmModule::Create(const std::string& path, std::unique_ptr<ModuleLink>* module) {
  if (!frame().bound()) return ZERR_NOT_FOUND;
  HANDLE handle = 0;
  const ZERR status = frame().create(path.c_str(), nullptr, &handle);
  if (status != ZERR_OK) return status;
  *module = std::make_unique<ZpmModule>(handle);
  return ZERR_OK;
}

ZERR ZpmModule::Call(DWORD message, DWORD id, DWORD_PTR value, DWORD size) {
  return frame().call(handle_, message, id, 0, value, size);
}

ZERR ZpmModule::Destroy() {
  const ZERR status = frame().destroy(handle_);
  // Cleared even when the frame reports an error, so no Call may follow.
  handle_ = 0;
  return status;
}

}  // namespace uploader
