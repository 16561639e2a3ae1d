/*
 * Reads facts about the machine from small system files, uname and the host name. File reads go
 * through FileRoot(), shared by the whole process, so SetFileRoot must come before the queries it
 * should affect. Results are not cached.
 */
#include "engine/SystemInfo.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace Engine {

namespace {

std::filesystem::path& FileRoot() {
  static std::filesystem::path root = "/";
  return root;
}

// The result is a view into the caller's text and must not outlive it; text of spaces alone gives
// an empty view.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The first line of a small system file, trimmed; "" when missing.
std::string ReadFirstLine(const char* relative) {
  // The path must not start with a slash: joining an absolute path would discard FileRoot().
  std::ifstream in(FileRoot() / relative);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  return std::string(Trim(line));
}

// Firmware strings are outside text shown in the game; keep them printable and short.
std::string Printable(std::string_view s) {
  std::string out;
  // The cut to 64 bytes comes before the filter, so dropped characters are not made up for by
  // later ones.
  for (char c : s.substr(0, 64))
    if (std::isprint(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Exactly 32 hex digits, in either case.
bool IsMachineId(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

void SystemInfo::SetFileRoot(std::filesystem::path root) { FileRoot() = std::move(root); }

std::string SystemInfo::deviceModel() {
  std::string model = Printable(ReadFirstLine("sys/class/dmi/id/product_name"));
  return model.empty() ? "PC" : model;
}

std::string SystemInfo::operatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown";
  return fmt::format("{} {} {}", u.sysname, u.release, u.machine);
}

std::string SystemInfo::IdentifierFromMachineId(std::string_view machineId) {
  std::string_view key = Trim(machineId);
  if (key.empty()) return {};
  static constexpr std::string_view kApp = "korvane-cubes";
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(kApp.data()),
            kApp.size(), mac.data(), &len))
    return {};
  std::string hex;
  // Two digits per byte keep the leading zero: 10 becomes "0a".
  for (unsigned int i = 0; i < len; ++i) hex += fmt::format("{:02x}", mac[i]);
  return hex;
}

std::string SystemInfo::deviceUniqueIdentifier() {
  for (const char* file : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
    std::string id = ReadFirstLine(file);
    // A malformed id counts as missing, and the next file is tried.
    if (IsMachineId(id)) return IdentifierFromMachineId(id);
  }
  std::array<char, 256> host{};
  // One byte is held back from gethostname, so the zero-filled buffer stays terminated even if the
  // name is cut off.
  if (gethostname(host.data(), host.size() - 1) == 0 && host[0]) return IdentifierFromMachineId(host.data());
  return {};
}

}  // namespace Engine
