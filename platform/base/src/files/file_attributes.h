#pragma once
// What a file has besides its bytes and permission bits, as a replacement
// hands it on: its extended attributes (its access ACL among them), and for
// a new file the permissions a plain create in its folder gives.

#include <sys/types.h>

#include <string>

namespace zwin::files {

// Makes the extended attributes of the open file `to` those of the file at
// `from` (a native path, links not followed): its access ACL and every
// attribute it has, all but a replacement's own mark; an attribute `to`
// has and `from` lacks (an ACL its folder gave it) is removed. Attributes
// the system labels files with itself (security.*) are handed on where it
// lets us. 0, or the errno of the failure.
int copy_attributes(const std::string& from, int to);

// The permission bits a plain create of a file with mode 0666 gives in
// `dir`: those the folder's default ACL gives, else 0666 less the umask.
// A file made in such a folder already holds the ACL's entries; these bits
// set its owner's, mask's and others' permissions to what that create
// gives.
mode_t new_file_mode(const std::string& dir);

}  // namespace zwin::files
