#pragma once
#include <string>

// Where an output named on the command line really goes.

// An error number of our own: the target exists but is no regular file
// (a device, a pipe), which a finished file must never replace.
inline constexpr int kNotRegular = -1;

// Follows symbolic links from `path` to the file that writing it would
// write (which need not exist yet) and gives that file's folder. 0, or an
// errno value (ELOOP for a loop of links).
int FindTarget(const std::string& path, std::string& target, std::string& folder);

// 0 when `target` may be replaced: it does not exist, or it is a regular
// file that the user could open for writing, as the shell's `>` would.
// Else an errno value, or kNotRegular.
int CheckTarget(const std::string& target);
