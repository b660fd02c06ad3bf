/*
 * Checks what rt::Http sends and what a finished request hands to its callback, over real sockets.
 * A test starts requests, polls until they are done and then reads the Capture each callback
 * filled in. The callbacks hold references to those Captures, so a request has to be finished or
 * cancelled before its Capture goes away and Poll runs again. The /slow route waits on state
 * shared with the test, which decides when, or whether, the answer comes in time.
 */
#include "runtime/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "helpers/TempDir.h"
#include "runtime/Log.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// All 256 byte values in order, starting with NUL. Built byte by byte, because a string made from
// a C literal would end at that first NUL.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// `calls` tells a missing callback from a repeated one, while `result` keeps the latest. The
// default `thread` id stands for no thread, so it can't match the test's thread by accident.
struct Capture {
  int calls = 0;
  rt::HttpResult result;
  std::thread::id thread;
};

// A loopback server in a thread of its own, and the client driven from the test's thread.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    setenv("NO_PROXY", "127.0.0.1", 1);  // a proxy from the environment must not see loopback traffic
    // The client's state is static and outlives a fixture, so requests left by an earlier test are
    // dropped before this one counts pending ones.
    rt::Http::CancelAll();
    // Answers with what the server understood, so the client's encoding is judged by httplib's
    // parser and not by the client itself. Form fields arrive decoded in `params`, and `body`
    // holds the raw text.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      nlohmann::json seen = {{"contentType", req.get_header_value("Content-Type")},
                             {"token", req.get_header_value("X-Token")},
                             {"body", req.body},
                             {"fields", nlohmann::json::object()}};
      for (const auto& [name, value] : req.params) seen["fields"][name] = value;
      res.set_content(seen.dump(), "application/json");
    };
    server.Post("/echo", echo);
    server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("h\xC3\xA9llo, fence\n", "text/plain; charset=utf-8");
    });
    server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(AllBytes(), "application/octet-stream");
    });
    auto fail = [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    };
    server.Get("/fail", fail);
    server.Post("/fail", fail);
    // Holds the answer until `release` is set, or for 5 seconds at most, so a test that never
    // releases it can't block the server for good. The predicate covers both a spurious wake-up
    // and a release that came before the wait.
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex);
      released.wait_for(lock, 5s, [this] { return release; });
      res.set_content("late", "text/plain");
    });
    // One request per connection: no idle kept-alive connection is left holding a server thread
    // when TearDown stops the server and joins.
    server.set_keep_alive_max_count(1);
    // Binding is done here and not in the server thread, so `port` is known before a test builds
    // its first URL. A failed bind gives no positive port and ends the set-up.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
  }

  // The order matters. Requests are cancelled first so no callback follows; then the /slow handler
  // is released, because the join has to wait for running handlers and could otherwise take up to
  // 5 seconds. The thread must be joined before the fixture is destroyed, since destroying a
  // joinable std::thread ends the process.
  void TearDown() override {
    rt::Http::CancelAll();
    {
      // The flag changes under the mutex, so a handler that has just found it false can't miss the
      // notification before it starts to wait.
      std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
    server.stop();
    if (thread.joinable()) thread.join();
    if (closedSocket >= 0) close(closedSocket);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // A port that is bound but not listening: a connection there is refused.
  std::string RefusedUrl() {
    // The zeroed address asks for port 0, which lets the system pick a free one; getsockname then
    // reads back the choice. The socket stays open until TearDown so that nobody else can take the
    // port and start listening. The field holds a single socket, so call this once per test.
    closedSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bind(closedSocket, reinterpret_cast<sockaddr*>(&addr), size);
    getsockname(closedSocket, reinterpret_cast<sockaddr*>(&addr), &size);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/nothing";
  }

  // The callback keeps a reference, not a copy, so the Capture must stay alive for as long as the
  // request can still be delivered.
  rt::HttpCallback Into(Capture& capture) {
    return [&capture](const rt::HttpResult& result) {
      ++capture.calls;
      capture.result = result;
      capture.thread = std::this_thread::get_id();
    };
  }

  // Drives the client as the frame loop does while `waiting` holds; false when time ran out.
  template <typename Pred>
  bool PollWhile(Pred waiting, std::chrono::milliseconds limit) {
    // A steady clock, so a change of the system time can't shorten or stretch the limit. The
    // condition is tested before the clock, so work that finishes in the last poll still counts as
    // success.
    auto deadline = Clock::now() + limit;
    while (waiting()) {
      if (Clock::now() > deadline) return false;
      rt::Http::Poll();
      std::this_thread::sleep_for(2ms);  // real sockets; the game itself never sleeps
    }
    return true;
  }
  // Cancelled requests no longer count as pending, so this waits only for those that will still
  // call back.
  bool PollUntilIdle(std::chrono::milliseconds limit = 5s) {
    return PollWhile([] { return rt::Http::PendingCount() > 0; }, limit);
  }

  void ExpectDeliveredHere(const Capture& capture) {
    EXPECT_EQ(capture.calls, 1);
    EXPECT_EQ(capture.thread, std::this_thread::get_id());
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  int closedSocket = -1;
  // Guards `release`, which the test's thread writes and the server's handler threads read.
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
};

TEST_F(HttpTest, PostJsonSendsBodyAndHeaders) {
  Capture got;
  // Quotes, a backslash, an ampersand and spaces: the server must receive these bytes unchanged,
  // which is why the body is compared as text and not as parsed JSON.
  const std::string json = R"({"level":12,"note":"a \"quoted\" & spaced text"})";
  rt::Http::PostJson(Url("/echo"), json, {{"X-Token", "abc123"}}, 5, Into(got));
  EXPECT_EQ(got.calls, 0);  // never from inside the call that started it
  ASSERT_TRUE(PollUntilIdle());
  ExpectDeliveredHere(got);
  ASSERT_TRUE(got.result.success) << got.result.error;
  EXPECT_EQ(got.result.status, 200);
  auto seen = nlohmann::json::parse(got.result.body);
  EXPECT_EQ(seen["contentType"], "application/json");
  EXPECT_EQ(seen["body"], json);
  EXPECT_EQ(seen["token"], "abc123");
}

TEST_F(HttpTest, PostFormEscapesEveryField) {
  Capture got;
  // Each field breaks a careless encoder in its own way: unescaped, "a+b=c&d" would be cut at the
  // ampersand and its plus read as a space. The name literal is split in two because a hex escape
  // takes in every hex digit that follows, and the final "a" is one.
  const rt::HttpFields fields = {{"name",
                                  "Ana Mar\xC3\xAD"
                                  "a"},
                                 {"expr", "a+b=c&d"},
                                 {"odd key?", "100% #1/2"},
                                 {"empty", ""}};
  rt::Http::PostForm(Url("/echo"), fields, 5, Into(got));
  ASSERT_TRUE(PollUntilIdle());
  ExpectDeliveredHere(got);
  ASSERT_TRUE(got.result.success) << got.result.error;
  auto seen = nlohmann::json::parse(got.result.body);
  EXPECT_EQ(seen["contentType"], "application/x-www-form-urlencoded");
  // Checks the number of fields first: one cut in two, or an empty one left out, changes the count
  // even where the remaining values match.
  ASSERT_EQ(seen["fields"].size(), fields.size()) << seen.dump();
  for (const auto& [name, value] : fields) EXPECT_EQ(seen["fields"][name], value) << name;
}

TEST_F(HttpTest, GetTextAndBinaryBytes) {
  Capture text, bytes;
  rt::Http::GetText(Url("/text"), 5, Into(text));
  // Started before the text request has been polled, so both are in flight together and each
  // result must find its own Capture.
  rt::Http::GetBytes(Url("/bytes"), 5, Into(bytes));
  EXPECT_EQ(rt::Http::PendingCount(), 2u);
  ASSERT_TRUE(PollUntilIdle());
  ExpectDeliveredHere(text);
  ExpectDeliveredHere(bytes);
  EXPECT_TRUE(text.result.success);
  EXPECT_EQ(text.result.body, "h\xC3\xA9llo, fence\n");
  EXPECT_TRUE(bytes.result.success);
  EXPECT_EQ(bytes.result.body, AllBytes());  // NUL bytes and all
}

TEST_F(HttpTest, FailuresAreReportedOnTheMainThread) {
  struct Case {
    const char* name;
    std::string url;
    long status;
    const char* error;  // a part of the message
    const char* body;
  };
  // Status 0 means that no response arrived. An HTTP error still carries its status and body
  // although `success` is false. "onnect" leaves out the first letter so that the message may
  // begin with either case.
  const Case cases[] = {
      {"error status", Url("/fail"), 500, "HTTP 500", "boom"},
      {"timeout", Url("/slow"), 0, "timed out", ""},
      {"refused", RefusedUrl(), 0, "onnect", ""},
  };
  Capture got[std::size(cases)];
  auto start = Clock::now();
  for (size_t i = 0; i < std::size(cases); ++i) rt::Http::GetText(cases[i].url, 1.0, Into(got[i]));
  // The requests run side by side with a limit of 1 second each, so all three should be done well
  // within 3 seconds. Both bounds lie below the 5 seconds /slow may wait, so its late answer can't
  // pass for a timeout.
  ASSERT_TRUE(PollUntilIdle(4s));
  EXPECT_LT(Clock::now() - start, 3s);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ExpectDeliveredHere(got[i]);
    EXPECT_FALSE(got[i].result.success);
    EXPECT_EQ(got[i].result.status, cases[i].status);
    EXPECT_NE(got[i].result.error.find(cases[i].error), std::string::npos) << got[i].result.error;
    EXPECT_EQ(got[i].result.body, cases[i].body);
  }
}

TEST_F(HttpTest, CancelledRequestsNeverCallBack) {
  Capture slow, cancelled, kept;
  rt::Http::GetText(Url("/slow"), 5, Into(slow));
  // Cancelled before the first poll, while the same URL is requested again right after it: only
  // the request with this id may disappear.
  rt::HttpRequestId id = rt::Http::GetText(Url("/text"), 5, Into(cancelled));
  rt::Http::GetText(Url("/text"), 5, Into(kept));
  rt::Http::Cancel(id);
  EXPECT_EQ(rt::Http::PendingCount(), 2u);
  ASSERT_TRUE(PollWhile([&] { return kept.calls == 0; }, 3s));
  EXPECT_EQ(rt::Http::PendingCount(), 1u);  // the slow one

  rt::Http::CancelAll();
  EXPECT_EQ(rt::Http::PendingCount(), 0u);
  {
    // Lets the server answer the request that has just been cancelled, so a late reply really is
    // on its way while the client is polled.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  // The condition never turns false, so this simply polls for 200 ms, and the false it returns is
  // expected.
  PollWhile([] { return true; }, 200ms);
  EXPECT_EQ(cancelled.calls, 0);
  EXPECT_EQ(slow.calls, 0);
  ExpectDeliveredHere(kept);
}

TEST_F(HttpTest, LogsNeverShowBodiesHeadersOrQueries) {
  TempDir dir;
  rt::SetLogFile((dir / "corvale.log").string());
  Capture a, b;
  // A marker goes into each place that must stay out of the log: here the query, the body and a
  // header, and in the next request the password and a form field. Both requests fail, so the
  // error messages are covered too.
  rt::Http::PostJson(Url("/fail?token=SECRET-Q"), R"({"token":"SECRET-BODY"})", {{"Authorization", "Bearer SECRET-H"}},
                     5, Into(a));
  rt::Http::PostForm("http://user:SECRET-PW@" + RefusedUrl().substr(7), {{"token", "SECRET-FORM"}}, 5, Into(b));
  ASSERT_TRUE(PollUntilIdle());
  EXPECT_EQ(a.result.error, "HTTP 500");
  EXPECT_FALSE(b.result.success);
  std::ifstream in(dir / "corvale.log");
  std::string log((std::istreambuf_iterator<char>(in)), {});
  // The path has to be in the log. This proves that the requests were logged at all, since an
  // empty file would pass the next check.
  EXPECT_NE(log.find("/fail"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}

}  // namespace
