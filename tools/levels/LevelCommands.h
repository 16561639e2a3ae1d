#pragma once
// The solver-backed subcommands of korvane-levels: solve, generate and stats. Each returns
// the process exit status and writes its report to the given streams.

#include <iosfwd>
#include <string>
#include <vector>

namespace Korvane::Tools {

int SolveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int GenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int StatsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Korvane::Tools
