// libFuzzer's entry points. See docs/fuzzing.md.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/fuzz/confinement.h"
#include "tests/fuzz/modes.h"
#include "tests/fuzz/mutator.h"
#include "tests/fuzz/stage.h"

namespace sorvan::test::fuzz {
namespace {

constexpr int kExitUsage = 2;
constexpr char kCorpus[] = "corpus";

// The command line's own options follow these, and so win.
constexpr const char* kDefaultOptions[] = {
    "-max_len=8192",
    "-timeout=60",
    "-malloc_limit_mb=128",
    "-entropic_scale_per_exec_time=1",  // scripts differ a hundredfold in what they cost
    "-detect_leaks=0",                  // once at exit, since one search costs dozens of executions
    "-purge_allocator_interval=-1",
};

Seeds modeSeeds;

[[noreturn]] void quit(int status, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(status);
}

std::string confineOrQuit() {
  try {
    return confine();
  } catch (const std::exception& obstacle) {
    quit(EXIT_FAILURE, std::string("The fuzzer will not run unconfined: ") + obstacle.what());
  }
}

// Ends the program unless `word` names a mode.
const Mode& chooseMode(std::string_view word) {
  for (const Mode& mode : kModes) {
    if (mode.name == word) return mode;
  }
  if (word == "--modes") {
    for (const Mode& mode : kModes) std::puts(std::string(mode.name).c_str());
  } else if (word == "--can-confine") {
    confineOrQuit();
  } else {
    quit(kExitUsage, "usage: fuzzer --modes | --can-confine | MODE [-LIBFUZZER_OPTION=VALUE...] [INPUT...]");
  }
  std::exit(EXIT_SUCCESS);
}

// A change of the library that shuts a mode out must not pass for a quiet run.
void sow(const Mode& mode) {
  modeSeeds = mode.seeds();
  std::filesystem::create_directory(kCorpus);
  bool gotThrough = false;
  for (size_t i = 0; i < modeSeeds.size(); ++i) {
    std::ofstream(std::string(kCorpus) + "/seed-" + std::to_string(i), std::ios::binary) << writeScript(modeSeeds[i]);
    gotThrough |= play(modeSeeds[i], mode.proof);
  }
  if (!gotThrough) quit(EXIT_FAILURE, "No seed made the library log \"" + std::string(mode.proof) + "\".");
}

// Returns the command line for libFuzzer.
std::vector<std::string> start(std::span<char*> given) {
  const Mode& mode = chooseMode(given.size() > 1 ? given[1] : "");
  std::vector<std::string> arguments = {given[0]};
  arguments.insert(arguments.end(), std::begin(kDefaultOptions), std::end(kDefaultOptions));
  bool replays = false;
  for (const std::string argument : given.subspan(2)) {
    const bool isOption = argument.starts_with('-');
    arguments.push_back(isOption ? argument : std::filesystem::absolute(argument).string());
    replays |= !isOption;
  }
  if (!replays) arguments.emplace_back(kCorpus);

  arguments.push_back("-artifact_prefix=" + confineOrQuit() + '/');
  sow(mode);
  return arguments;
}

Script scriptAt(const uint8_t* data, size_t size) { return readScript({reinterpret_cast<const char*>(data), size}); }

// 0 when it does not fit, upon which libFuzzer tries something else.
size_t store(const Script& script, uint8_t* data, size_t room) {
  const std::string bytes = writeScript(script);
  return bytes.size() <= room ? bytes.copy(reinterpret_cast<char*>(data), room) : 0;
}

}  // namespace

#pragma GCC visibility push(default)

// Memory that is used again soon spares page faults. The quarantine still holds several executions' worth.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1:malloc_context_size=16";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> arguments = start({*argv, static_cast<size_t>(*argc)});
  static std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  *argc = static_cast<int>(pointers.size());
  *argv = pointers.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  play(scriptAt(data, size));
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t room, unsigned seed) {
  Script script = scriptAt(data, size);
  Mutator(seed).mutate(script, modeSeeds);
  return store(script, data, room);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* first, size_t firstSize, const uint8_t* second,
                                            size_t secondSize, uint8_t* out, size_t room, unsigned seed) {
  Script script = scriptAt(first, firstSize);
  Mutator(seed).splice(script, scriptAt(second, secondSize));
  return store(script, out, room);
}

#pragma GCC visibility pop

}  // namespace sorvan::test::fuzz
