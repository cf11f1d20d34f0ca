#pragma once
// The settings object's property table.

#include "property_table.h"

namespace imglib {

// The table, built on first use; the status of building it otherwise.
ZERR settings_table(ZCLSETTable& table);

}  // namespace imglib
