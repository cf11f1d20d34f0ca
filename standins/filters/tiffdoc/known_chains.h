#pragma once
// Chains a writer of this process kept when it let a document's file go, so
// that its next open to write need not walk the whole chain again. A chain
// is handed back only while the file is in the very state it was left in:
// the same file, size and last change stamped to the nanosecond when it was
// let go. Any write since, by any process, changes the stamp, and the chain
// is then read from the file again.

#include <optional>
#include <string>

#include "ifd_chain.h"
#include "win/file.h"

namespace zflt::tiffdoc {

// Keeps the chain of the file `name` left in `state`, in place of any kept
// before for that name.
void keep_chain(const std::string& name, const zwin::FileState& state, Chain chain);

// The chain kept for `name` when the file is still in the state it was kept
// with; nothing otherwise. Either way the kept chain is forgotten: the
// document that takes it is the one to keep it again.
std::optional<Chain> take_chain(const std::string& name, const zwin::FileState& now);

}  // namespace zflt::tiffdoc
