#include "tests/host/host.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <future>
#include <string_view>

#include "sorvan/sorvan.h"
#include "standins/media_engine/keys.h"
#include "tests/support/cast.h"
#include "tests/support/patience.h"

namespace sorvan::test::host {
namespace {

class Handler : public IRtcEngineEventHandler {
 public:
  explicit Handler(bool exitsOnVideo) : exitsOnVideo_(exitsOnVideo) {}

  Status awaitOutcome() {
    auto outcome = outcome_.get_future();
    return outcome.wait_for(kPatience) == std::future_status::ready ? outcome.get() : kNoVideo;
  }

  void onFirstRemoteVideoDecoded(uint32_t /*uid*/, int /*width*/, int /*height*/, int /*elapsed*/) override {
    if (exitsOnVideo_) std::exit(kHadVideo);
    settle(kHadVideo);
  }

  void onError(int code, const char* /*text*/) override {
    if (code == kErrLoadMediaEngine) settle(kNoMediaLibrary);
  }

 private:
  void settle(Status status) {
    if (!isSettled_.exchange(true)) outcome_.set_value(status);
  }

  const bool exitsOnVideo_;
  std::atomic<bool> isSettled_ = false;
  std::promise<Status> outcome_;
};

// An engine that was not released when the process began to exit.
std::atomic<IRtcEngineParameter*> abandoned = nullptr;

// Registered before the library is loaded, so it runs when the static objects of the library, and of everything that
// came with it, are gone. It stretches the moment in which the engine's threads could trip over them.
void lingerAtExit() {
  constexpr uint32_t kPackets = 15;
  IRtcEngineParameter* parameters = abandoned;
  if (parameters == nullptr) return;
  uint32_t before = 0;
  parameters->getUInt(standin::key::kAudioVerified, before);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (uint32_t now = before; now < before + kPackets; parameters->getUInt(standin::key::kAudioVerified, now)) {
    if (std::chrono::steady_clock::now() > deadline) std::_Exit(kCallStoppedAtExit);
  }
}

Status call(void* library, const char* vendorKey, std::string_view ending) {
  if (library == nullptr) return kNoLibrary;
  auto* create = reinterpret_cast<decltype(createSorvanRtcEngine)*>(dlsym(library, "createSorvanRtcEngine"));
  // Never destroyed, since an event may be under way to the very end.
  static auto& handlers = *new std::deque<Handler>;
  Handler& handler = handlers.emplace_back(ending == kExitFromTheHandler);

  IRtcEngine* engine = create();
  const bool releases = ending == kReleaseAndExit || ending == kUnloadAndCallAgain;
  if (void* parameters = nullptr; !releases && engine->queryInterface(kEngineParameterId, &parameters) == kOk) {
    abandoned = static_cast<IRtcEngineParameter*>(parameters);
  }
  engine->initialize({.eventHandler = &handler, .vendorKey = vendorKey});
  engine->enableVideo();
  engine->setEncryptionSecret(kSecret);
  engine->joinChannel(nullptr, kChannel, nullptr, 0);
  const Status status = handler.awaitOutcome();
  if (releases) engine->release();
  return status;
}

Status run(const char* libraryPath, const char* vendorKey, std::string_view ending) {
  std::atexit(lingerAtExit);
  void* library = dlopen(libraryPath, RTLD_NOW);
  const Status first = call(library, vendorKey, ending);
  if (first != kHadVideo || ending != kUnloadAndCallAgain) return first;

  dlclose(library);
  library = dlopen(libraryPath, RTLD_NOW);
  const Status second = call(library, vendorKey, ending);
  dlclose(library);
  return second;
}

}  // namespace
}  // namespace sorvan::test::host

int main(int argc, char** argv) {
  return argc == 4 ? sorvan::test::host::run(argv[1], argv[2], argv[3]) : EXIT_FAILURE;
}
