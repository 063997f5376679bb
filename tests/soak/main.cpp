// A long call full of faults, on the manual clock. See docs/soak.md.
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "commons/platform/sigpipe_guard.h"
#include "tests/soak/scenario.h"
#include "tests/soak/story.h"

namespace sorvan::test {
namespace {

constexpr char kUsage[] = R"(usage: sorvan_soak SEED [--minutes N] [--story | --log]

  --minutes N   of call time, 60 unless given
  --story       print what happened even when all went well
  --log         print it as it happens, with the engines' log
)";

struct Options {
  uint32_t seed = 0;
  uint32_t minutes = 60;
  bool wantsStory = false;
  bool wantsLog = false;
};

// The whole text has to be a number. "12x" is refused because reading stops before the end, and
// "4294967296" because it does not fit.
bool readNumber(std::string_view text, uint32_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<Options> readOptions(std::span<char*> words) {
  Options options;
  if (words.empty() || !readNumber(words[0], options.seed)) return std::nullopt;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--story") {
      options.wantsStory = true;
    } else if (word == "--log") {
      options.wantsLog = true;
    } else if (word != "--minutes" || ++i == words.size() || !readNumber(words[i], options.minutes)) {
      // Reached by an unknown word and by --minutes without a valid number. The index moves on
      // only after the word has proved to be --minutes, and it is compared with the end before the
      // next word is read.
      return std::nullopt;
    }
  }
  return options;
}

bool soak(const Options& options) {
  // Or the signal would be blocked and unblocked after each of a million timers.
  const sigpipe_guard onceForAll;
  const auto story = std::make_shared<Story>(options.wantsLog);
  // The story itself serves as the log file, so the engines' log and the events told by the
  // scenario end up in one place.
  open_log_file("", 0, [&] { return story; });

  const std::string title = "seed " + std::to_string(options.seed) + " (" + Scenario::describe(options.seed) + ')';
  try {
    // The scenario is a temporary and is destroyed before anything is printed, also when run
    // throws.
    const std::string figures = Scenario(options.seed, *story).run(std::chrono::minutes(options.minutes));
    if (options.wantsStory) story->print();
    std::printf("%s: %s\n", title.c_str(), figures.c_str());
    return true;
  } catch (const std::exception& failure) {
    story->print();
    std::printf("%s FAILED: %s\n", title.c_str(), failure.what());
    return false;
  }
}

}  // namespace
}  // namespace sorvan::test

int main(int count, char** words) {
  const auto options = sorvan::test::readOptions({words + 1, words + count});
  if (!options) {
    std::fputs(sorvan::test::kUsage, stderr);
    return 2;
  }
  // The exit status is 0 for a call that went well, 1 for one that failed and 2 for a wrong
  // command line.
  return sorvan::test::soak(*options) ? 0 : 1;
}
