#include "standins/services/service_thread.h"

namespace sorvan::standin {

ServiceThread::ServiceThread(ServerCounts counts)
    : service_(loop_, counts), visits_(loop_.base(), [](Visit& visit) { visit(); }) {
  service_.exportEnvironment();
  thread_ = std::thread([this] { loop_.run(); });
}

ServiceThread::~ServiceThread() {
  visits_.push(Visit([this] { loop_.break_loop(); }));
  thread_.join();
}

}  // namespace sorvan::standin
