#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "standins/demo/demo.h"
#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
  using namespace sorvan::standin;
  constexpr int kBadUsage = 2;

  const auto options = parseOptions(argv + 1);
  if (!options) {
    std::fputs(kUsage, stdout);
    return argc == 2 && argv[1] == std::string_view("--help") ? EXIT_SUCCESS : kBadUsage;
  }
  try {
    const sorvan::test::TempFolder folder;
    Demo demo(*options, folder.path());
    return options->command != nullptr ? demo.serveCommand() : demo.showCall();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "The demo failed: %s\n", failure.what());
    return EXIT_FAILURE;
  }
}
