#include "standins/services/web_server.h"

#include <netinet/tcp.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/http.h>
#include <event2/listener.h>

#include "commons/net/ip_address.h"
#include "commons/util/c_string.h"

namespace sorvan::standin {
namespace {

evconnlistener* listenOn(event_engine& loop, const ip::sockaddr_t& address) {
  constexpr unsigned kOptions = LEV_OPT_CLOSE_ON_FREE | LEV_OPT_CLOSE_ON_EXEC | LEV_OPT_REUSEABLE;
  evconnlistener* listener = evconnlistener_new_bind(loop.base(), nullptr, nullptr, kOptions, SOMAXCONN, &address.any,
                                                     static_cast<int>(address.length()));
  if (listener == nullptr) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "cannot listen on " + ip::to_string(address));
  }
  // Connections inherit this. Without it the kernel could hold the end of an answer back for a while of real time.
  const int on = 1;
  setsockopt(evconnlistener_get_fd(listener), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return listener;
}

// Left to itself the HTTP layer closes a socket first and takes it out of the loop afterwards, when another thread may
// already have been given the same descriptor.
bufferevent* connectionThatClosesLast(event_base* base, void*) {
  return bufferevent_socket_new(base, -1, BEV_OPT_CLOSE_ON_FREE);
}

}  // namespace

WebServer::WebServer(event_engine& loop, std::string host) : host_(std::move(host)) {
  evconnlistener* listener = listenOn(loop, ip::to_address(host_, kUnprivilegedHttpPort));
  http_ = evhttp_new(loop.base());
  evhttp_set_bevcb(http_, connectionThatClosesLast, nullptr);
  evhttp_bind_listener(http_, listener);
  evhttp_set_gencb(
      http_, [](evhttp_request* request, void* self) { static_cast<WebServer*>(self)->handle(request); }, this);
}

WebServer::~WebServer() {
  failUnanswered();
  evhttp_free(http_);
}

// Only a reply frees a request whose client has hung up.
void WebServer::failUnanswered() {
  for (evhttp_request* request : std::exchange(unanswered_, {})) {
    evhttp_send_reply(request, HTTP_SERVUNAVAIL, nullptr, nullptr);
  }
}

std::string WebServer::authority() const { return host_ + ':' + std::to_string(kUnprivilegedHttpPort); }

void WebServer::recover() {
  silent_ = false;
  overrides_.clear();
}

std::vector<std::string> WebServer::targets() const {
  std::vector<std::string> targets;
  targets.reserve(history_.size());
  for (const Request& request : history_) targets.push_back(request.target);
  return targets;
}

void WebServer::handle(evhttp_request* request) {
  const std::string target = evhttp_request_get_uri(request);
  const char* hostHeader = evhttp_find_header(evhttp_request_get_input_headers(request), "Host");
  if (keepsHistory_) history_.push_back({target, or_empty(hostHeader)});
  if (silent_) return unanswered_.push_back(request);

  const Answer answer = answerTo(target);
  evbuffer_add(evhttp_request_get_output_buffer(request), answer.body.data(), answer.body.size());
  evhttp_send_reply(request, answer.status, nullptr, nullptr);
}

WebServer::Answer WebServer::answerTo(const std::string& target) {
  for (const auto& [part, answer] : overrides_) {
    if (target.find(part) != std::string::npos) return answer;
  }
  const auto body = serve(target);
  return body ? Answer{.body = *body} : Answer{.status = HTTP_NOTFOUND};
}

}  // namespace sorvan::standin
