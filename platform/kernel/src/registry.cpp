// The service key's values for RtlQueryRegistryValues.

#include <cstring>
#include <string>

#include "io_manager.h"
#include "win/kernel/mm.h"
#include "win/kernel/rtl.h"

namespace zwin::kernel {
// Answers RtlQueryRegistryValues from the service's own settings. The path is cut down to a
// service name, each table entry is looked up through service_value, and a value not found falls
// back to the entry's default. Values are handled as ULONG only.
bool service_value(const std::string& service, const std::string& name, ULONG& value);  // services.cpp
namespace {

// "\Registry\Machine\System\CurrentControlSet\Services\NAME" (or the bare name
// with RTL_REGISTRY_SERVICES) to NAME.
std::string service_of(ULONG relative_to, PCWSTR path) {
  std::u16string text;
  for (size_t i = 0; path != nullptr && path[i] != 0; ++i) text.push_back(path[i]);
  if (relative_to != RTL_REGISTRY_SERVICES) {
    // Folding serves the comparison alone; the name is cut from the original text and keeps its
    // case. A path outside the services key gives an empty name, which the caller turns into
    // STATUS_OBJECT_NAME_NOT_FOUND.
    std::u16string folded = fold(text);
    const std::u16string prefix = u"\\registry\\machine\\system\\currentcontrolset\\services\\";
    if (folded.rfind(prefix, 0) != 0) return {};
    text = text.substr(prefix.size());
  }
  return to_ansi(text);
}

NTSTATUS store_default(const RTL_QUERY_REGISTRY_TABLE& entry) {
  if (entry.DefaultType == REG_DWORD && entry.DefaultData != nullptr && entry.EntryContext != nullptr) {
    std::memcpy(entry.EntryContext, entry.DefaultData, sizeof(ULONG));
    return STATUS_SUCCESS;
  }
  // Without a default, a missing value is an error only when marked as required; otherwise the
  // caller's variable keeps what it held.
  if (entry.DefaultType == REG_NONE)
    return (entry.Flags & RTL_QUERY_REGISTRY_REQUIRED) ? STATUS_OBJECT_NAME_NOT_FOUND : STATUS_SUCCESS;
  return STATUS_INVALID_PARAMETER;
}

}  // namespace
}  // namespace zwin::kernel

extern "C" NTSTATUS RtlQueryRegistryValues(ULONG relative_to, PCWSTR path, PRTL_QUERY_REGISTRY_TABLE table, PVOID,
                                           PVOID) {
  if (table == nullptr) return STATUS_INVALID_PARAMETER;
  std::string service = zwin::kernel::service_of(relative_to, path);
  if (service.empty()) return STATUS_OBJECT_NAME_NOT_FOUND;
  // An entry with neither routine nor name ends the table.
  for (PRTL_QUERY_REGISTRY_TABLE entry = table; entry->QueryRoutine != nullptr || entry->Name != nullptr; ++entry) {
    if (!(entry->Flags & RTL_QUERY_REGISTRY_DIRECT) || entry->Name == nullptr) return STATUS_INVALID_PARAMETER;
    std::u16string name;
    for (size_t i = 0; entry->Name[i] != 0; ++i) name.push_back(entry->Name[i]);
    ULONG value = 0;
    if (zwin::kernel::service_value(service, zwin::kernel::to_ansi(name), value)) {
      if (entry->EntryContext != nullptr) std::memcpy(entry->EntryContext, &value, sizeof value);
      continue;
    }
    // The first failure ends the query; values stored for earlier entries stay.
    if (NTSTATUS status = zwin::kernel::store_default(*entry); !NT_SUCCESS(status)) return status;
  }
  return STATUS_SUCCESS;
}
