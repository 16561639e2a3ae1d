#pragma once
// What every program of the game does alike on its command line: "--name=value" reads as
// "--name value", and --help and --version answer the same way (the usage text, or the program's
// name and version, on standard output; exit status 0). Header-only, so the web view helper,
// which links nothing of the engine, shares it too.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/Version.h"

namespace Engine::CommandLine {

// The arguments with each "--name=value" split in two.
inline std::vector<std::string> Split(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos && eq > 2) {
      out.push_back(a.substr(0, eq));
      out.push_back(a.substr(eq + 1));
    } else {
      out.push_back(a);
    }
  }
  return out;
}

// The arguments after the program's name, each "--name=value" split in two.
inline std::vector<std::string> Arguments(int argc, char** argv) {
  return Split(std::vector<std::string>(argv + 1, argv + argc));
}

// "korvane-cubes 1.0.0".
inline std::string VersionLine(const char* program) { return std::string(program) + " " + KORVANE_VERSION; }

// When the arguments ask for --help (or -h) or --version, prints the answer and returns the exit
// status (0); otherwise none, and the program goes on.
inline std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args, const char* program,
                                              const char* usage) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("%s\n", VersionLine(program).c_str());
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace Engine::CommandLine
