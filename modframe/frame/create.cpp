// Creating an instance: load the library, find its entry, learn the private
// size, allocate header and instance as one block, build the frame table and
// let the module create itself.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/header.h"
#include "frame/lifecycle.h"

namespace zpm {
namespace {

constexpr const char* kDefaultEntry = "ZPM_ProcessProc";
constexpr DWORD kMaxPathText = 4096;  // how far a caller's text is probed

bool readable_text(LPCSTR text) { return ZCLIsValidDataPtr(text, kMaxPathText, ZCL_PTR_STRING) != FALSE; }

// The decorated name of the standard calling convention first, then the
// plain one.
ZPMProcessProc find_entry(HMODULE library, const std::string& name) {
  std::string decorated = "_" + name + "@24";
  FARPROC proc = GetProcAddress(library, decorated.c_str());
  if (proc == nullptr) proc = GetProcAddress(library, name.c_str());
  // Through the generic function type, which any function pointer may take.
  return reinterpret_cast<ZPMProcessProc>(reinterpret_cast<void (*)()>(proc));
}

// Copies text cut to the field's size.
template <size_t N>
void copy_field(char (&field)[N], std::string_view text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

std::string default_section(std::string_view path) {
  size_t cut = path.find_last_of("\\:/");
  std::string section(cut == std::string_view::npos ? path : path.substr(cut + 1));
  std::replace(section.begin(), section.end(), '.', '_');
  if (section.size() > ZPM_INI_SECTION_SIZE - 1) section.resize(ZPM_INI_SECTION_SIZE - 1);
  return section;
}

}  // namespace zpm

ZERR WINAPI ZPM_ProcessCreate(LPCSTR path, LPCSTR entry, ZPMHandle* handle) {
  using namespace zpm;
  if (path == nullptr || handle == nullptr) return ZERR_BAD_POINTER;
  if (!readable_text(path) || *path == '\0') return ZPM_ERR_BAD_FILE;
  if (entry != nullptr && (!readable_text(entry) || *entry == '\0')) return ZERR_BAD_POINTER;
  *handle = 0;
  const std::string entryName = entry != nullptr ? entry : kDefaultEntry;

  HMODULE library = 0;
  if (ZERR status = ZCLLoadDll(path, &library)) return status;
  ZPMProcessProc proc = find_entry(library, entryName);
  if (proc == nullptr) {
    FreeLibrary(library);
    return ZPM_ERR_NO_ENTRY;
  }

  DWORD processId = 0, threadId = 0, privateSize = 0;
  ZERR status = ZCLGetProcessInfo(&processId, &threadId);
  if (status == ZERR_OK) {
    status = proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, reinterpret_cast<DWORD_PTR>(&privateSize), sizeof privateSize);
  }
  if (status == ZERR_OK && privateSize > 0xFFFFFFFFu - kHeaderSize) status = ZERR_NO_MEMORY;
  FrameHeader* header = nullptr;
  if (status == ZERR_OK) {
    header = static_cast<FrameHeader*>(
        ZCLAlloc(static_cast<DWORD>(kHeaderSize + privateSize), ZCL_ALLOC_ZEROINIT, &status));
    if (status == ZERR_OK && header == nullptr) status = ZERR_NO_MEMORY;
  }
  if (status != ZERR_OK) {
    FreeLibrary(library);
    return status;
  }

  // From here the half-built instance is taken down by the destroy path,
  // which owns the library once the header holds it.
  std::memcpy(header->tag, kTag, sizeof kTag);
  header->hProcessDll = library;
  header->entry = proc;
  header->processId = processId;
  header->threadId = threadId;
  header->privateSize = privateSize;
  header->self = zwin_handle_register(ZWIN_KIND_ZPMHANDLE, header);
  if (header->self == 0) {
    status = ZERR_NO_MEMORY;
  } else {
    // A fault while the table is built is reported like one in any entry
    // point, under the frame's own source name.
    status = zcl::guarded("zpm", 150, [&] { return build_frame_table(header); });
  }
  // The table's defaults cleared the library handle; the header holds it
  // again, for the module and for the clean-up of a failed create.
  header->hProcessDll = library;
  if (status == ZERR_OK) {
    copy_field(header->szZPMFilename, path);
    copy_field(header->szZPMProcessProc, entryName);
    copy_field(header->szIniSectionname, default_section(path));
    header->privateTable = 0;
    register_instance(header);
    status = proc(private_of(header), ZPM_MSG_CREATE, 0, 0, reinterpret_cast<DWORD_PTR>(&header->privateTable),
                  sizeof header->privateTable);
  }
  if (status != ZERR_OK) {
    take_down(header);
    return status;
  }
  *handle = header->self;
  return ZERR_OK;
}
