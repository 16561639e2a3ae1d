#pragma once
// korvane-levels render: a picture of a level's starting board, drawn with the game's own art
// and renderer, without a window.

#include <iosfwd>
#include <string>
#include <vector>

namespace Korvane::Tools {

int RenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Korvane::Tools
