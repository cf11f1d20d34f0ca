#pragma once
// This thread's profile transaction (zwin::ProfileTransaction): the reads
// and writes of the file it holds go to its copy.

#include <memory>
#include <string>

#include "../files/locked_rewrite.h"
#include "profile_document.h"

namespace zwin::profile {

// True when this thread's transaction holds the file named `file` (as the
// profile functions name files); `document` is then its copy, or null
// while the file does not exist.
bool transaction_read(const char* file, std::shared_ptr<const Document>& document);

// True when this thread's transaction holds the file at a native path:
// the edit was then made to its copy, and `ok` tells whether it went through.
bool transaction_edit(const std::string& native, const files::Edit& edit, bool& ok);

}  // namespace zwin::profile
