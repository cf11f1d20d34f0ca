#pragma once
// The services' records in the registry: the service keys under
// "System\CurrentControlSet\Services" and their current state under
// "System\CurrentControlSet\Control\ServiceState", both of
// HKEY_LOCAL_MACHINE, so that every process of the machine sees one state.

#include <string>

#include "win/service.h"

namespace zwin::services {

struct Record {
  DWORD type = 0;
  DWORD start = 0;
  std::string image;  // ImagePath as stored
  bool marked_for_delete = false;
};

struct State {
  DWORD current = SERVICE_STOPPED;
  DWORD accepted = 0;
};

// A service exists when its key carries a Type (a key that a program made
// for parameters alone is no service yet).
bool read_record(const std::string& name, Record* record);
// Writes the service's values into its key (made when missing); a Windows
// error, 0 on success.
DWORD write_record(const std::string& name, const std::string& display_name, DWORD type, DWORD start,
                   DWORD error_control, const std::string& image);
DWORD mark_for_delete(const std::string& name);
// Removes the service's key with everything below it, and its state.
void remove_service(const std::string& name);

State read_state(const std::string& name);
DWORD write_state(const std::string& name, const State& state);

// True when the name can name a service (not empty, no separators).
bool valid_name(const char* name);

}  // namespace zwin::services
