#pragma once
// Writing and reading the files saved state lives in, so that a crash never leaves half of one
// and a huge or hostile file costs nothing before it is refused. Files are made readable by
// their owner only: they hold the player's purchases.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine::SaveFile {

// Writes `text` to `path` so that either the old or the new file is there after a crash: a
// temporary file beside it, flushed to disk, renamed over it. Empty on success, else why not.
std::string WriteAtomically(const std::filesystem::path& path, const std::string& text);

// Adds `text` at the end of `path` (made when missing) and flushes it to disk. A crash may cut
// the last addition short, never an earlier one. Empty on success, else why not.
std::string Append(const std::filesystem::path& path, const std::string& text);

enum class ReadOutcome { Read, Missing, Unreadable, TooLarge };

// Reads at most `limit` + 1 bytes, so a huge file is refused (TooLarge) at little cost.
ReadOutcome Read(const std::filesystem::path& path, std::uintmax_t limit, std::string& text, std::string& why);

// The last `limit` bytes at most; `cut` tells whether the beginning was left out.
ReadOutcome ReadTail(const std::filesystem::path& path, std::uintmax_t limit, std::string& text, bool& cut,
                     std::string& why);

}  // namespace Engine::SaveFile
