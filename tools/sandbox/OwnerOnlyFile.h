#pragma once
// Opens a file the sandbox keeps secrets in (its database, the settings it writes) for writing,
// readable by its owner only: made new when missing, never through a symbolic link (someone
// else's file at the far end would be rewritten or opened to others) and never anything but a
// plain file.

#include <string>

namespace Korvane::Sandbox {

// A descriptor open for reading and writing, or -1 with `error` naming the path and why.
int OpenOwnerOnlyFile(const std::string& path, std::string& error);

}  // namespace Korvane::Sandbox
