#include "standins/demo/options.h"

#include <charconv>
#include <string_view>

namespace sorvan::standin {
namespace {

constexpr uint32_t kMaxLossPercent = 50;

bool parseLoss(std::string_view text, uint32_t& percent) {
  const auto [end, error] = std::from_chars(text.begin(), text.end(), percent);
  return error == std::errc() && end == text.end() && percent <= kMaxLossPercent;
}

}  // namespace

std::optional<Options> parseOptions(char** arguments) {
  Options options;
  while (*arguments != nullptr && options.command == nullptr) {
    const std::string_view option = *arguments++;
    const bool hasValue = *arguments != nullptr && **arguments != '\0';
    if (option == "--p2p") {
      options.direct = true;
    } else if (option == "--secret" && hasValue) {
      options.secret = *arguments++;
    } else if (option == "--serve" && hasValue) {
      options.command = arguments;
    } else if (option != "--loss" || !hasValue || !parseLoss(*arguments++, options.lossPercent)) {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace sorvan::standin
