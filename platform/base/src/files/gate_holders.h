#pragma once
// Who holds the share gate (the flock) of a file: a process of the platform
// or another program. Every process of the platform says it is one, before
// its first gate, with a shared lock on the byte of its process id in the
// platform's own library file, which every such process can read; the
// holder of a gate is found among the file's locks the kernel lists.

namespace zwin::files {

// Says that this process is one of the platform's; once a process (again
// in a child after a fork).
void say_platform_process();

// Whether the flock of the file open at `fd` is held by a process of the
// platform, or by none by now; false when another program holds it, or
// when who holds it cannot be told.
bool gate_held_by_platform(int fd);

}  // namespace zwin::files
