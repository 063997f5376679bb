/*
 * Measures how much the heap grows when one engine is made and holds a call. measureHeap() keeps a
 * partner in the call and starts this program again as a child, whose runHeapProcess() samples its
 * own heap and prints the peak growth into a temporary file that the parent reads.
 */
#include "bench/heap.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "bench/caller.h"
#include "bench/measure.h"
#include "commons/lifetime/c_handle.h"

namespace sorvan::bench {
namespace {

constexpr uint32_t kMeasuredUid = 1;
constexpr uint32_t kPartnerUid = 2;
constexpr auto kCall = 8s;  // the caches and the windows of the statistics are full by then
constexpr auto kBetweenReadings = 10ms;

size_t heapInUse() {
  // glibc counts the blocks that it maps directly in hblkhd, not in uordblks.
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

bool hasFlowedBothWays(const standin::MediaCounts& counts) {
  // With 400 sent, 201 verified are enough and 200 are not.
  return counts.sent > 0 && counts.verified > counts.sent / 2 && counts.corrupt == 0;
}

pid_t startHeapProcess(int output) {
  std::string program = "/proc/self/exe";
  std::string argument(kHeapProcessArgument);
  const std::array<char*, 3> command{program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, command.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  require(error == 0, "cannot start a process");
  return child;
}

}  // namespace

size_t measureHeap() {
  Caller partner;
  partner.join(kPartnerUid);

  const c_handle<FILE, fclose> output(std::tmpfile());
  require(output != nullptr, "cannot make a temporary file");
  int status = 0;
  // A child that could not measure exits with 2, so it fails here too.
  require(waitpid(startHeapProcess(fileno(output.get())), &status, 0) > 0 && status == 0, "the heap's process failed");
  size_t bytes = 0;
  // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
  // would otherwise start at the end.
  std::rewind(output.get());
  require(std::fscanf(output.get(), "%zu", &bytes) == 1, "the heap's process gave no figure");
  return bytes;
}

void runHeapProcess() {
  // Read before the engine exists, so what the process already uses is left out.
  const size_t before = heapInUse();
  Caller caller;
  caller.join(kMeasuredUid);
  size_t most = before;
  for (const auto end = std::chrono::steady_clock::now() + kCall; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(kBetweenReadings);
    most = std::max(most, heapInUse());
  }
  for (const auto kind : {standin::MediaKind::audio, standin::MediaKind::video}) {
    require(hasFlowedBothWays(caller.media().counts(kind)), "the call did not carry audio and video both ways");
  }
  require(most > before, "this allocator does not tell what is in use");
  std::printf("%zu\n", most - before);
}

}  // namespace sorvan::bench
