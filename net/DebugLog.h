#pragma once
// Log helpers of the payment framework: plain text at the engine's levels, or wrapped in
// colour tags so request, response and deposit lines stand out in the console.

#include <string>
#include <string_view>

namespace NetWork {

class DebugLog {
 public:
  static constexpr std::string_view HttpRequest = "<color=#00C4FDFF>";
  static constexpr std::string_view HttpResponse = "<color=#8D6DFFFF>";
  static constexpr std::string_view HttpWarning = "<color=yellow>";
  static constexpr std::string_view HttpError = "<color=orange>";
  static constexpr std::string_view Deposit = "<color=purple>";
  static constexpr std::string_view DepositWarning = "<color=yellow>";
  static constexpr std::string_view DepositError = "<color=orange>";
  static constexpr std::string_view End = "</color>";

  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);

  static void Red(std::string_view text);
  static void Yellow(std::string_view text);
  static void Green(std::string_view text);
  static void Blue(std::string_view text);
  static void Orange(std::string_view text);
  static void Purple(std::string_view text);
  static void Black(std::string_view text);
  static void Grey(std::string_view text);

  // prefix + text + End.
  static std::string Wrap(std::string_view prefix, std::string_view text);
};

}  // namespace NetWork
