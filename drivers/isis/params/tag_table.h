#pragma once
// The 26 ISIS parameters of the driver, in the order they are built from
// the module, each with its INI key and the step that builds it.

#include <memory>

#include "zvr_params.h"

namespace zvrscan {

struct BuildContext {
  ModuleLink& module;
  ZvrParams& table;
};

using BuildStep = std::unique_ptr<Param> (*)(BuildContext&);

struct TagRow {
  SHORT tag;
  const char* key;  // the ISIS name, also the defaults file's key
  BuildStep build;
};

// The rows in build order.
const TagRow* tag_rows(size_t* count);

// Builds every parameter into the table from the module (an existing tag is kept).
void build_table(ModuleLink& module, ZvrParams& table);

}  // namespace zvrscan
