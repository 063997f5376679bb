/*
 * Runs one HTTP GET at a time: the client fills the place, and its completion reads the body,
 * empties the place and then reports to the caller.
 */
#include "report/web/web_request.h"

#include <utility>

#include "commons/log/log.h"
#include "commons/net/http_client.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr size_t kPieceSize = 256;

std::string readBody(http_client& client) {
  std::string body;
  char piece[kPieceSize];
  // A size of 0 or less ends the loop, and whatever was read before it is returned.
  for (int size = 0; (size = client.read_body(piece, sizeof piece)) > 0;) body.append(piece, size);
  return body;
}

}  // namespace

WebRequest::WebRequest(event_engine& loop, const char* logTag) : loop_(loop), logTag_(logTag) {}

WebRequest::~WebRequest() = default;

void WebRequest::send(const std::string& url, const std::string& hostHeader, Completion done) {
  auto complete = [this, done = std::move(done)](int result) {
    // The body must be read before drop(), which destroys the client.
    const std::string body = result == kOk ? readBody(*client_) : "";
    drop();
    done(result, body);
  };
  client_ = std::make_unique<http_client>(loop_, url, std::move(complete), hostHeader);
  if (client_->request() == kOk) return;
  log(LogLevel::info, "%s http failed to init", logTag_);
  drop();
}

void WebRequest::drop() { client_.reset(); }

}  // namespace sorvan
