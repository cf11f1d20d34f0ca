#pragma once
// New bytes written into an existing file over its own, where a rename of
// a new file over it would change its owner or group (a group's member
// writing another's file in a shared folder). The file keeps its inode, so
// its owner, group, permissions, ACL and attributes stay.
//
// Before the first byte goes in, the file's old bytes are kept in a
// private copy beside it: copied (in the kernel where it can) under a
// temporary name that a sweep takes should the writer die, then, whole,
// named ".NAME.PID.N.old". Where the copy cannot be made the write is
// refused, the file untouched. A write, truncate or sync that fails puts
// the old bytes back and tells the failure. The copy is removed once the
// file is whole, old or new; a writer killed in the middle leaves it, and
// no sweep removes it, so the old bytes are there to take back.
//
// It syncs what a rename of the same kind does: a synced write syncs the
// copy before the file is touched and the file before the copy goes; a
// deferred one syncs nothing.
//
// The writer holds the file under the share rules as a writer that lets
// others read, for the whole write: an open that shares writing (a viewer,
// the writer's own input) neither stops it nor is stopped by it; a second
// writer, or an open that does not share writing, meets a sharing
// violation, so the file ends as one whole version.

#include <sys/stat.h>

#include <string>

namespace zwin::files {

// Writes the bytes of the open file `from` into the file at `path` (a
// native path, no link), which a stat gave as `old`. 0, or the errno of
// the failure (EBUSY when another open holds it or it is another file by
// now), with the file's old bytes in it.
int write_in_place(int from, const std::string& path, const struct stat& old, bool sync);

}  // namespace zwin::files
