#pragma once
// The solver-backed subcommands of korvane-levels: solve, generate and stats. Each returns
// the process exit status and writes its report to the given streams.

#include <iosfwd>
#include <string>
#include <vector>

namespace Korvane::Tools {

// What `solve` exits with.
inline constexpr int kSolveSolved = 0;
inline constexpr int kSolveUnsolvable = 1;
inline constexpr int kSolveUsage = 2;
inline constexpr int kSolveTooLarge = 3;    // a memory or time bound was reached first
inline constexpr int kSolveNotALevel = 4;   // the file cannot be read or is no level file
inline constexpr int kSolveInvalid = 5;     // a level that can never be won (see LevelFiles.h)

int SolveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int GenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int StatsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Korvane::Tools
