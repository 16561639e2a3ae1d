#pragma once
// Facts about the device the game runs on.

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class SystemInfo {
 public:
  // The machine's product name from the firmware tables, or "PC" when it has none.
  static std::string deviceModel();
  // Kernel name, release and machine from uname, e.g. "Linux 6.1.0-18-amd64 x86_64".
  static std::string operatingSystem();
  // A stable id for this machine and this game: the machine id keyed into HMAC-SHA256 with the
  // game's own name, as 64 hex digits, so the raw machine id never leaves the device and other
  // programs cannot match ours. Falls back to the host name when there is no machine id, and is
  // "" when there is neither.
  static std::string deviceUniqueIdentifier();
  // The same derivation from a given machine id (trimmed); "" for an empty one.
  static std::string IdentifierFromMachineId(std::string_view machineId);

  // Where the system files are read from ("/" by default); tests point it at a folder of their own.
  static void SetFileRoot(std::filesystem::path root);
};

}  // namespace Engine
