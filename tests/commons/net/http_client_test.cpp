#include "commons/net/http_client.h"

#include <gmock/gmock.h>

#include "sorvan/error_code.h"
#include "tests/commons/net/socket_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/name_server.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr size_t kMebibyte = 1 << 20;

std::string response(const std::string& status, const std::string& body = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string redirect(const std::string& status, const std::string& location) {
  return response(status + "\r\nLocation: " + location);
}

class HttpClientTest : public testing::Test {
 protected:
  std::string url(const std::string& path = "", const std::string& host = "127.0.0.1") const {
    return "http://" + host + ':' + std::to_string(peer.address().port()) + path;
  }

  int get(const std::string& address, const std::string& hostHeader = "") {
    const auto onDone = [this](int result) {
      body.clear();
      std::array<char, 4096> piece;
      for (int size; (size = client->read_body(piece.data(), piece.size())) > 0;) body.append(piece.data(), size);
      if (whenDone) std::exchange(whenDone, {})();
      results_.push_back(result);
    };
    client = std::make_unique<http_client>(loop, address, onDone, hostHeader, std::vector{names.address()});
    return client->request();
  }

  std::string takeRequest() {
    peer.accept();
    return peer.receiveThrough("\r\n\r\n");
  }

  // Returns the request.
  std::string serve(const std::string& answer) {
    std::string request = takeRequest();
    peer.send(answer);
    peer.hangUp();
    return request;
  }

  std::vector<int> awaitResults() {
    EXPECT_TRUE(runUntil([&] { return !results_.empty(); }));
    return takeResults();
  }
  std::vector<int> takeResults() { return std::exchange(results_, {}); }

  LogCapture log;
  TestLoop loop;
  NameServer names{loop};
  TcpPeer peer{loop};
  std::unique_ptr<http_client> client;
  std::string body;
  std::function<void()> whenDone;

 private:
  std::vector<int> results_;
};

TEST_F(HttpClientTest, AsksForTheWholeTargetWithoutALookup) {
  const int inheritable = countInheritableDescriptors();
  const std::string target = "/a/" + std::string(1000, 'b') + "?x=1";
  ASSERT_EQ(get("HTTP" + url(target).substr(4)), 0);
  EXPECT_EQ(takeRequest(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(countInheritableDescriptors(), inheritable);

  ASSERT_EQ(get(url(), "policy.test"), 0);
  EXPECT_THAT(takeRequest(), StartsWith("GET / HTTP/1.1\r\nHost: policy.test\r\n"));
  EXPECT_THAT(names.questions(), IsEmpty());
}

TEST_F(HttpClientTest, ReachesAnIpv6Literal) {
  TcpPeer peer6(loop, "::1");
  if (!peer6.isListening()) GTEST_SKIP() << "no IPv6 on loopback";
  ASSERT_EQ(get("http://[::1]:" + std::to_string(peer6.address().port())), 0);
  peer6.accept();
  EXPECT_THAT(peer6.receiveThrough("\r\n\r\n"), HasSubstr("Host: [::1]\r\n"));
  EXPECT_THAT(names.questions(), IsEmpty());
}

TEST_F(HttpClientTest, TurnsEachAnswerIntoOneResultAndKeepsOffStderr) {
  struct Case {
    const char* name;
    std::string answer;
    int result;
    std::string body;
  };
  const std::string largest(kMebibyte, 'x');
  const Case cases[] = {
      {"success", response("200 OK", "hello"), 0, "hello"},
      {"other status", response("404 Not Found", "gone"), 404, "gone"},
      {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n1\r\nb\r\n0\r\n\r\n", 0, "ab"},
      {"body up to the end", "HTTP/1.0 200 OK\r\n\r\nall", 0, "all"},
      {"no length", "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n\r\n", 0, ""},
      {"largest body", response("200 OK", largest), 0, largest},
      {"body too large", response("200 OK", largest + 'x'), kErrNetworkDown, ""},
      {"unannounced body too large", "HTTP/1.0 200 OK\r\n\r\n" + largest + 'x', kErrNetworkDown, ""},
      {"headers too large", response("200 OK\r\nX: " + largest), kErrNetworkDown, ""},
      {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf", kErrNetworkDown, ""},
      {"no HTTP", "hello\r\n\r\n", kErrNetworkDown, ""},
      {"no status", response("7 Odd"), kErrNetworkDown, ""},
      {"redirect to nowhere", response("302 Found"), kErrNetworkDown, ""},
      {"redirect away from HTTP", redirect("301 Moved", "https://127.0.0.1/"), kErrNetworkDown, ""},
  };
  testing::internal::CaptureStderr();
  for (const Case& each : cases) {
    EXPECT_EQ(get(url()), 0);
    serve(each.answer);
    EXPECT_THAT(awaitResults(), ElementsAre(each.result)) << each.name;
    EXPECT_TRUE(body == each.body) << each.name;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(HttpClientTest, GivesUpOnAChunkSizeThatNeverEnds) {
  get(url());
  takeRequest();
  // More than the kernel holds, so the client has had its fill when this returns.
  peer.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(16 * kMebibyte, '0'));
  EXPECT_THAT(takeResults(), ElementsAre(kErrNetworkDown));

  peer.hangUp();
  settle();
  EXPECT_THAT(takeResults(), IsEmpty());
}

TEST_F(HttpClientTest, FailsFromTheLoopWhenTheServerIsOutOfReach) {
  testing::internal::CaptureStderr();
  get(url());
  takeRequest();
  peer.resetConnection();
  EXPECT_THAT(awaitResults(), ElementsAre(kErrNetworkDown));

  peer.stopListening();
  for (const char* host : {"127.0.0.1", kUnroutableAddress, "nobody.test"}) {
    EXPECT_EQ(get(url("", host)), 0);
    EXPECT_THAT(takeResults(), IsEmpty()) << host;
    EXPECT_THAT(awaitResults(), ElementsAre(kErrNetworkDown)) << host;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A reset, no route and no such name; a refused connection comes back as an answer without a status.
  EXPECT_EQ(log.count(LogLevel::error, "some request failed - no idea which one though!"), 3);
  EXPECT_EQ(log.count(LogLevel::error, "socket error = "), 3);
}

TEST_F(HttpClientTest, RefusesAUrlThatItCannotFetch) {
  for (const auto& [address, complaint] : {std::pair{"http://a b/", "malformed url: 'http://a b/'"},
                                           {"https://127.0.0.1/", "url must be http"},
                                           {"http:///path", "url must have a host"}}) {
    EXPECT_EQ(get(address), -kErrNetworkDown);
    EXPECT_EQ(log.count(LogLevel::error, complaint), 1) << complaint;
    settle();
  }
  EXPECT_THAT(takeResults(), IsEmpty());
  EXPECT_EQ(client->read_body(nullptr, 0), -kErrNetworkDown);
}

TEST_F(HttpClientTest, FollowsARedirectToANameAndKeepsTheFirstHost) {
  names.add("mirror.test", {"127.0.0.1"});
  get(url());
  serve(redirect("302 Found", url("/moved", "mirror.test")));
  EXPECT_THAT(serve(response("200 OK", "found")), StartsWith("GET /moved HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  EXPECT_THAT(awaitResults(), ElementsAre(0));
  EXPECT_EQ(body, "found");
}

TEST_F(HttpClientTest, GivesEachRequestTenRedirects) {
  get(url());
  for (int i = 0; i < 11; ++i) serve(redirect("301 Moved", url()));
  EXPECT_THAT(awaitResults(), ElementsAre(kErrNetworkDown));
  EXPECT_FALSE(peer.hasCaller());

  client->request();
  for (int i = 0; i < 10; ++i) serve(redirect("301 Moved", url()));
  serve(response("200 OK"));
  EXPECT_THAT(awaitResults(), ElementsAre(0));
}

TEST_F(HttpClientTest, AnAbandonedRequestNeverCompletes) {
  names.goSilent();
  get(url("", "slow.test"));
  settle();
  client->request(url());
  takeRequest();
  client->request(url());
  peer.send(response("500 Too Late"));
  serve(response("404 Not Found"));
  EXPECT_THAT(awaitResults(), ElementsAre(404));

  // Still in flight when the loop ends, for the leak checker.
  client->request(url());
}

TEST_F(HttpClientTest, TheCompletionMayRequestAgainOrDestroyTheClient) {
  get(url());
  whenDone = [&] { client->request(url("/next")); };
  serve(response("404 Not Found"));
  EXPECT_THAT(awaitResults(), ElementsAre(404));

  whenDone = [&] { client.reset(); };
  EXPECT_THAT(serve(response("200 OK")), StartsWith("GET /next "));
  EXPECT_THAT(awaitResults(), ElementsAre(0));
}

}  // namespace
}  // namespace sorvan::test
