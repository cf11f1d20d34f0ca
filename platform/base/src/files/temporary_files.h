#pragma once
// The files a replacement writes beside the file it replaces. Each has one
// name form, ".NAME.PID.N.tmp", and is created by the replacement itself,
// private (0600), with a mark only a replacement gives (an extended
// attribute) and a lock its writer holds until the commit or the discard.
// A file of that form left behind is a killed writer's only when it bears
// the mark and nobody holds its lock: a user's own file of that shape, or a
// live writer's in another PID namespace or on another machine, is never
// taken for one.

#include <sys/types.h>

#include <string>

namespace zwin::files {

// The mark: an extended attribute of the user namespace, which any owner
// may set. A file system without them leaves its temporary files unmarked,
// so a killed writer's file there stays rather than risking another's.
inline constexpr char kReplacementMark[] = "user.zivra.replacement";

// A new name of that form in the folder of a native path, unique in this
// process; NAME is cut when the whole would not fit a folder entry. Another
// `suffix` than ".tmp" makes a name of another form, which no sweep takes.
std::string temporary_beside(const std::string& path, const char* suffix = ".tmp");

// The temporary file for `path` created new, marked and locked: its open
// descriptor (read and write), which holds the lock until it is closed,
// and its name in *temporary. -1, with errno set, when it cannot be made.
int create_temporary(const std::string& path, std::string* temporary);

// Takes the mark off a temporary file that became the file it replaced.
void unmark(int fd);
// Marks the file an exchange put at a temporary name (the old one, about to
// be removed), so that a sweep takes it should this process die first.
void mark_left(const std::string& temporary);
// Locks and marks a name of an existing file given a temporary name (a link
// about to be renamed): its descriptor, holding the lock until it is
// closed, or -1 when it cannot be held.
int hold_temporary(const std::string& temporary);

// Removes, once a process and folder, what writers killed before their
// commit left in `dir`: the marked temporary files of this user that no
// writer holds, never `keep` (the name of the file being replaced).
void sweep_once(const std::string& dir, const std::string& keep);

// A temporary file made and not yet opened by its writer. A writer that
// creates it by name with the platform's exclusive create opens it instead,
// once (claim_temporary).
void reserve_temporary(dev_t device, ino_t inode);
void release_temporary(dev_t device, ino_t inode);
// Whether the file is a reserved temporary file not claimed before; it is
// claimed now.
bool claim_temporary(dev_t device, ino_t inode);
// Whether the file is a temporary file a replacement of this process holds.
bool reserved_temporary(dev_t device, ino_t inode);

}  // namespace zwin::files
