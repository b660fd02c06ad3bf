/*
 * Drives the game's platform calls through AndroidUtils into the desktop bridge and checks what
 * they leave behind: analytics lines, opened links, log text and stored settings. Answers travel
 * the other way: a message is queued by name, the next engine Step hands it to NativeCallBack, and
 * that reads the JSON and calls the onLogin or onShare hook. A test that waits for an answer
 * therefore has to step the engine before it looks. The hooks are static, so the fixture points
 * them at its own vectors before each test and clears them afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "CorvaleVersion.h"
#include "helpers/DesktopDevice.h"
#include "helpers/Files.h"
#include "helpers/FreshWorld.h"
#include "platform/DesktopBridge.h"
#include "platform/DesktopReviewPrompt.h"
#include "platform/NativeBridge.h"
#include "runtime/Engine.h"
#include "runtime/Hash.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"
#include "services/AndroidUtils.h"
#include "services/NativeCallBack.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using platform::DesktopBridge;
using platform::NativeBridge;

// Fixture that collects login and share answers in the order the hooks receive them, so a test can
// check both their number and their content.
class BridgeTest : public ::testing::Test {
 protected:
  // The world opens first because the receiver is a component on an engine node. A failed ASSERT
  // leaves SetUp at once, so nothing is installed on a world that did not open.
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    desktop = device.Install(dir);
    NativeCallBack::Create();
    NativeCallBack::onLogin = [this](const FBLoginResponse& r) { logins.push_back(r); };
    NativeCallBack::onShare = [this](const FBShareResponse& r) { shares.push_back(r); };
  }
  // The hooks capture this fixture and outlive it, being static. They are cleared before the world
  // closes so that no late message can push into vectors that are gone.
  void TearDown() override {
    NativeCallBack::onLogin = nullptr;
    NativeCallBack::onShare = nullptr;
    world.Close();
    device.Remove();
  }

  AndroidUtils& bridge() { return *AndroidUtils::Instance(); }
  // The file exists only once an event has been written; the tests use its absence as proof that a
  // rejected call recorded nothing.
  fs::path analytics() const { return dir / "data" / "analytics.jsonl"; }
  std::string OpenedUrl() { return device.OpenedUrl(); }
  // Returns the whole log. Its size before a call is the mark for LogSince, which relies on the
  // log only growing: substr throws when the mark lies past the end.
  std::string Log() { return world.Log(); }
  // What was logged since the mark.
  std::string LogSince(size_t mark) { return Log().substr(mark); }

  // Must stay above dir, which is a reference to a member of world; members are initialised in
  // declaration order.
  FreshWorld world{"data"};
  TempDir& dir = world.dir;
  DesktopDevice device;
  std::shared_ptr<DesktopBridge> desktop;
  std::vector<FBLoginResponse> logins;
  std::vector<FBShareResponse> shares;
};

const std::string kMachineId = DesktopDevice::kMachineId;

// The rows run in order on one world and share its state. The checks on logins and shares expect
// exactly one entry, so a second row that calls facebookLogin or facebookShare would break them.
TEST_F(BridgeTest, EveryMethodOfTheClassIsAnsweredOnTheDesktop) {
  // Picks which of the three call variants runs a row, by the method's return type.
  enum Kind { None, Int, Str };
  struct Case {
    const char* method;
    Kind kind;
    std::vector<std::string> args;
    // Gets both possible answers; the one that does not fit the row's kind stays 0 or empty.
    std::function<void(int, const std::string&)> check;
  };
  // Reads the file anew on each use. Calling back() on no lines is undefined, so use it only in
  // rows whose method writes a line.
  auto lastLine = [this] { return JsonLines(analytics()).back(); };
  const std::vector<Case> cases = {
      {"trackEvent",
       None,
       {"LevelStart", R"({"level":"3"})"},
       [&](int, const std::string&) {
         EXPECT_EQ(lastLine()["event"], "LevelStart");
         // The argument was JSON text, but the line holds it as a nested object, not as a quoted
         // string.
         EXPECT_EQ(lastLine()["params"], Json({{"level", "3"}}));
       }},
      {"trackLogin", None, {}, [&](int, const std::string&) { EXPECT_EQ(lastLine()["method"], "trackLogin"); }},
      {"setTrackValue",
       None,
       {"Scene", "GameScene"},
       [&](int, const std::string&) {
         EXPECT_EQ(lastLine()["event"], "Scene");
         EXPECT_EQ(lastLine()["params"], "GameScene");
       }},
      {"vibrateShort", None, {}, [this](int, const std::string&) { EXPECT_EQ(desktop->lastVibration(), "short"); }},
      {"vibrateLong", None, {}, [this](int, const std::string&) { EXPECT_EQ(desktop->lastVibration(), "long"); }},
      {"vibrate", None, {"hammer"}, [this](int, const std::string&) { EXPECT_EQ(desktop->lastVibration(), "hammer"); }},
      {"facebookLogin",
       None,
       {},
       [this](int, const std::string&) {
         // The answer is only queued by the call, so one frame of 16667 microseconds (a sixtieth
         // of a second) has to pass before the hook runs.
         rt::Engine::Get().Step(16667);
         // Guards the index below. Inside a lambda ASSERT leaves only the lambda, so the remaining
         // rows still run.
         ASSERT_EQ(logins.size(), 1u);
         EXPECT_FALSE(logins[0].success);
       }},
      {"facebookShare",
       None,
       {"https://example.com/corvale", "/tmp/Screenshot.png", "#brindlecrest"},
       [this](int, const std::string&) {
         rt::Engine::Get().Step(16667);
         ASSERT_EQ(shares.size(), 1u);
         EXPECT_FALSE(shares[0].success);
       }},
      {"launchAppReview",
       None,
       {},
       [this](int, const std::string&) {
         // An in-game prompt; nothing is opened until the player taps Rate (ReviewPromptTest).
         EXPECT_TRUE(platform::DesktopReviewPrompt::IsShowing());
         // Searches the whole log, not just this row's part, so this row has to stay ahead of the
         // rows that open a link.
         EXPECT_EQ(Log().find("system: opening"), std::string::npos);
         platform::DesktopReviewPrompt::Close();
       }},
      {"sendEmail",
       None,
       {"help@example.com", "Corvale", "Hi"},
       [this](int, const std::string&) { EXPECT_EQ(OpenedUrl(), "mailto:help@example.com?subject=Corvale&body=Hi"); }},
      {"openApplicationMarket",
       None,
       {"com.orvane.other"},
       [this](int, const std::string&) {
         EXPECT_EQ(OpenedUrl(), "https://play.google.com/store/apps/details?id=com.orvane.other");
       }},
      {"systemShare",
       None,
       {"Screenshot.png", "Play Corvale"},
       [this](int, const std::string&) { EXPECT_EQ(OpenedUrl(), "mailto:?body=Play%20Corvale"); }},
      {"isNotchScreen", Int, {}, [](int result, const std::string&) { EXPECT_EQ(result, 0); }},
      {"isPad", Int, {}, [](int result, const std::string&) { EXPECT_EQ(result, 0); }},
      {"getVersion", Str, {}, [](int, const std::string& result) { EXPECT_EQ(result, CORVALE_VERSION); }},
      {"getDeviceId",
       Str,
       {},
       [](int, const std::string& result) { EXPECT_EQ(result, rt::Hash::Sha1Hex(kMachineId + ":corvale")); }},
      {"checkGDPR",
       None,
       {},
       [this](int, const std::string&) { EXPECT_NE(Log().find("checkGDPR"), std::string::npos); }},
  };
  // Counts the vibration rows seen so far, to compare with the bridge's running total.
  int vibrations = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Taken before the call, so the check below sees only what this row logged.
    size_t mark = Log().size();
    int i = 0;
    std::string s;
    if (c.kind == None) bridge().CallStatic(c.method, c.args);
    if (c.kind == Int) i = bridge().CallStaticReturnInt(c.method, c.args);
    if (c.kind == Str) s = bridge().CallStaticReturnStr(c.method, c.args);
    c.check(i, s);
    EXPECT_EQ(LogSince(mark).find("unknown method"), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test:
    // vibrateShort, vibrateLong and vibrate all count, giving 1, 2 and 3.
    if (std::string(c.method).rfind("vibrate", 0) == 0) {
      EXPECT_EQ(desktop->vibrationCount(), ++vibrations);
    }
  }
  // One line each from trackEvent, trackLogin and setTrackValue; the other rows must not write to
  // the file.
  EXPECT_EQ(JsonLines(analytics()).size(), 3u);

  // The device settings answer once they are set.
  rt::Storage::SetInt(DesktopBridge::kNotchKey, 1);
  // Any positive answer passes for isPad, so the test does not tie the result to the stored 2.
  rt::Storage::SetInt(DesktopBridge::kPadKey, 2);
  EXPECT_EQ(bridge().CallStaticReturnInt("isNotchScreen"), 1);
  EXPECT_GT(bridge().CallStaticReturnInt("isPad"), 0);
}

// A call with a wrong name, return type, argument count or class must log one telling line, give a
// neutral answer and have no side effect.
TEST_F(BridgeTest, CallsTheClassDoesNotHaveDoNothing) {
  struct Case {
    const char* what;
    // Turning each answer into text lets int, string and void calls share one check.
    std::function<std::string()> call;  // the answer as text
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"unknown method",
       [&] {
         bridge().CallStatic("launchRocket");
         return std::string();
       },
       "unknown method launchRocket"},
      {"string method asked for an int", [&] { return std::to_string(bridge().CallStaticReturnInt("getVersion")); },
       "getVersion returns a string, not an int"},
      {"void method asked for a string", [&] { return bridge().CallStaticReturnStr("trackLogin"); },
       "trackLogin returns nothing, not a string"},
      {"too few arguments",
       [&] {
         bridge().CallStatic("trackEvent", "LevelStart");
         return std::string();
       },
       "trackEvent takes 2 arguments, not 1"},
      {"too many arguments",
       [&] {
         bridge().CallStatic("openApplicationMarket", "a.b", "c");
         return std::string();
       },
       "openApplicationMarket takes 1 arguments, not 2"},
      {"class that is not there",
       [&] { return std::to_string(NativeBridge::FindClass("com.example.Missing").CallStaticReturnInt("isPad")); },
       "class com.example.Missing is not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t mark = Log().size();
    std::string answer = c.call();
    // A refused string call gives an empty text and a refused int call gives 0.
    EXPECT_TRUE(answer.empty() || answer == "0") << answer;
    EXPECT_NE(LogSince(mark).find(c.logged), std::string::npos) << LogSince(mark);
  }
  // The trackEvent call with one argument and the trackLogin call made through the string variant
  // both left no line, so a mismatch is caught before the method does its work.
  EXPECT_FALSE(fs::exists(analytics()));
  EXPECT_EQ(NativeBridge::PendingCount(), 0u);
  // The openApplicationMarket row has one argument too many, so it must not open the store even
  // though its first argument looks like a package name.
  EXPECT_EQ(Log().find("system: opening"), std::string::npos);
}

TEST_F(BridgeTest, AnalyticsLinesAreJsonObjectsWithTimeMethodEventAndParams) {
  rt::Engine& e = rt::Engine::Get();
  struct Case {
    const char* method;
    std::vector<std::string> args;
    Json event;
    Json params;
  };
  // Event parameters that parse as JSON are stored as JSON, others as plain text: "{}" gives an
  // empty object, while "not json {" stays a string. Each stray byte, such as ff or fe, becomes
  // the three bytes EF BF BD, the UTF-8 form of U+FFFD. trackLogin has no arguments, yet its line
  // still carries an empty event and an empty object.
  const std::vector<Case> cases = {
      {"trackEvent", {"GameWin", R"({"level":"12","time":"31"})"}, "GameWin", Json({{"level", "12"}, {"time", "31"}})},
      {"trackEvent", {"ShareStart", "{}"}, "ShareStart", Json::object()},
      {"trackEvent", {"Odd", "not json {"}, "Odd", "not json {"},
      // Bytes that are not UTF-8 still give a readable line.
      {"trackEvent", {"Bad\xff", "\xfe"}, "Bad\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"setTrackValue", {"Scene", "StartScene"}, "Scene", "StartScene"},
      // A user property stays text even when it reads as a number.
      {"setTrackValue", {"Level", "5"}, "Level", "5"},
      {"trackLogin", {}, "", Json::object()},
  };
  std::vector<int64_t> times;
  for (const Case& c : cases) {
    // Read just before the call and later compared for equality, so the test relies on the wall
    // time not moving between two engine steps.
    times.push_back(e.WallMillis());
    bridge().CallStatic(c.method, c.args);
    // Moves the clock between calls, so that every line has its own time and a stale one would
    // show.
    e.Advance(1.5);
  }
  std::vector<Json> lines = JsonLines(analytics());
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(lines[i].is_object()) << lines[i];
    // Exactly t, method, event and params; an added key has to be allowed for here.
    EXPECT_EQ(lines[i].size(), 4u);
    EXPECT_EQ(lines[i]["t"], times[i]);
    EXPECT_EQ(lines[i]["method"], cases[i].method);
    EXPECT_EQ(lines[i]["event"], cases[i].event);
    EXPECT_EQ(lines[i]["params"], cases[i].params);
  }

  // A reader that takes the file away gets a new one with the next event.
  fs::remove(analytics());
  bridge().CallStatic("trackEvent", {"AfterRemoval", "{}"});
  lines = JsonLines(analytics());
  // A count of one shows that the new file starts empty and earlier lines are not written again.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "AfterRemoval");
}

// The id is a hash of the machine id and a suffix, so it can be repeated on one machine without
// giving the machine id away.
TEST_F(BridgeTest, DeviceIdIsStablePerMachineAndNeverTheMachineId) {
  const std::string id = bridge().CallStaticReturnStr("getDeviceId");
  EXPECT_EQ(id, rt::Hash::Sha1Hex(kMachineId + ":corvale"));
  EXPECT_EQ(id.find(kMachineId), std::string::npos);
  // A second bridge reading the same file gets the same id, so the id comes from the file's
  // content and not from the bridge object.
  EXPECT_EQ(DesktopBridge(dir / "machine-id").CallStaticReturnStr("getDeviceId", {}), id);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the next line reads it.
  std::ofstream(dir / "other-id") << "0123456789abcdef0123456789abcdef\n";
  EXPECT_NE(DesktopBridge(dir / "other-id").CallStaticReturnStr("getDeviceId", {}), id);

  // Without a machine id a random one is kept in storage, across restarts.
  const std::string fallback = DesktopBridge(dir / "missing").CallStaticReturnStr("getDeviceId", {});
  // SHA-1 gives 20 bytes, hence 40 hex digits.
  EXPECT_EQ(fallback.size(), 40u);
  const std::string kept = rt::Storage::GetString(DesktopBridge::kMachineIdKey);
  EXPECT_EQ(kept.size(), 32u);
  // The random id goes through the same hash and suffix as a real one, so callers cannot tell the
  // two cases apart by form.
  EXPECT_EQ(fallback, rt::Hash::Sha1Hex(kept + ":corvale"));
  // Closing and reopening the store shows that the id was really written to disk. The path must be
  // the one the world opened, or the kept id would not be found.
  rt::Storage::Close();
  ASSERT_TRUE(rt::Storage::Open(dir / "prefs.sqlite"));
  // A file with only white space counts as no machine id, so the stored random id is used and the
  // result equals the earlier fallback.
  std::ofstream(dir / "blank-id") << "  \n";
  EXPECT_EQ(DesktopBridge(dir / "blank-id").CallStaticReturnStr("getDeviceId", {}), fallback);

  EXPECT_EQ(Log().find(kMachineId), std::string::npos);
  EXPECT_EQ(Log().find(kept), std::string::npos);
}

TEST_F(BridgeTest, MailAndStoreLinksAreEscaped) {
  // Ten line breaks in a row, plus characters with a meaning in a link (&, ?, # and =), to show
  // that none of them ends the body early.
  const std::string body = "My problem/suggestion is:" + std::string(10, '\n') +
                           "Please don't delete the important info below!\nVersion=0.1.0\nModel=A&B ?#\n";
  struct Case {
    const char* method;
    std::vector<std::string> args;
    std::string url;  // "" when nothing may open
  };
  // Each field has its own treatment. In an address @ stays but + and ? are escaped, so "?cc="
  // cannot start a header. In a subject each line break character turns into a space, so "\r\n"
  // gives %20%20. In a body "\n" and "\r\n" both give one %0D%0A. Package names with letters of
  // both cases, digits, dots and underscores pass, while a space, an ampersand, a leading dash,
  // slashes, a newline or a Cyrillic letter means nothing opens.
  const std::vector<Case> cases = {
      {"sendEmail",
       {"help+corvale@example.com", "Corvale Feedback", body},
       "mailto:help%2Bcorvale@example.com?subject=Corvale%20Feedback&body=My%20problem%2Fsuggestion%20is%3A" +
           [] {
             std::string breaks;
             // Every single "\n" of the body becomes a CR LF pair, so the ten breaks turn into ten
             // escaped pairs.
             for (int i = 0; i < 10; ++i) breaks += "%0D%0A";
             return breaks;
           }() +
           "Please%20don%27t%20delete%20the%20important%20info%20below%21%0D%0AVersion%3D0.1.0%0D%0AModel%3DA%26B%20%"
           "3F%23%0D%0A"},
      // No extra headers or recipients can be slipped in.
      {"sendEmail",
       {"a@example.com?cc=b@example.com", "Hi\r\nBcc: c@example.com", "x\r\ny"},
       "mailto:a@example.com%3Fcc%3Db@example.com?subject=Hi%20%20Bcc%3A%20c%40example.com&body=x%0D%0Ay"},
      {"sendEmail", {"", "Subject", "Body"}, ""},
      {"openApplicationMarket",
       {"com.orvane.corvale"},
       "https://play.google.com/store/apps/details?id=com.orvane.corvale"},
      {"openApplicationMarket", {"Com_Vendor.App2"}, "https://play.google.com/store/apps/details?id=Com_Vendor.App2"},
      {"openApplicationMarket", {""}, ""},
      {"openApplicationMarket", {"com.x&hl=de"}, ""},
      {"openApplicationMarket", {"com.x y"}, ""},
      {"openApplicationMarket", {"-h"}, ""},
      {"openApplicationMarket", {"../../etc"}, ""},
      {"openApplicationMarket", {"com.x\n"}, ""},
      {"openApplicationMarket", {"com.\xd0\xba"}, ""},
      {"systemShare",
       {"/tmp/Screenshot.png", "#brindlecrest https://example.com/s?a=1&b=2"},
       "mailto:?body=%23brindlecrest%20https%3A%2F%2Fexample.com%2Fs%3Fa%3D1%26b%3D2"},
      {"systemShare", {"Screenshot.png", ""}, ""},
  };
  for (const Case& c : cases) {
    // The inner parentheses make a std::string first; method + " " alone would try to add two
    // character pointers and not compile.
    SCOPED_TRACE(c.method + (" " + (c.args.empty() ? "" : c.args[0])));
    size_t mark = Log().size();
    bridge().CallStatic(c.method, c.args);
    // An empty url means the call must be refused, which shows as no opening line after the mark.
    // Without the mark, lines from earlier rows would be found.
    if (c.url.empty()) {
      EXPECT_EQ(LogSince(mark).find("system: opening"), std::string::npos);
    } else {
      EXPECT_EQ(OpenedUrl(), c.url);
    }
  }
}

// Game code may rely on its hook never running while it is still inside the call that asked for
// the answer.
TEST_F(BridgeTest, SocialAnswersComeFromTheFrameLoopNeverInsideTheCall) {
  rt::Engine& e = rt::Engine::Get();
  bridge().CallStatic("facebookLogin");
  bridge().CallStatic("facebookShare", "https://example.com", "/tmp/Screenshot.png", "#brindlecrest");
  EXPECT_TRUE(logins.empty());
  EXPECT_TRUE(shares.empty());
  // Both answers wait in the queue, and the single Step below delivers both.
  EXPECT_EQ(NativeBridge::PendingCount(), 2u);
  e.Step(16667);
  ASSERT_EQ(logins.size(), 1u);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_FALSE(logins[0].success);
  EXPECT_EQ(logins[0].errorMsg, DesktopBridge::kNoSocialNetwork);
  EXPECT_TRUE(logins[0].token.empty());
  EXPECT_FALSE(shares[0].success);
  EXPECT_EQ(shares[0].message, DesktopBridge::kNoSocialNetwork);

  // A development test account answers as a signed-in player; its token never reaches the log.
  rt::Storage::SetString(DesktopBridge::kTestAccountKey,
                         R"({"userId":"1001","token":"tok-SECRET-123","name":"Ada","email":"ada@example.com"})");
  bridge().CallStatic("facebookLogin");
  bridge().CallStatic("facebookShare", "https://example.com", "/tmp/Screenshot.png", "#brindlecrest");
  // Still only the answer from the first round, so a signed-in account does not answer inside the
  // call either.
  EXPECT_EQ(logins.size(), 1u);
  e.Step(16667);
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_TRUE(logins[1].success);
  EXPECT_EQ(logins[1].id, "1001");
  EXPECT_EQ(logins[1].token, "tok-SECRET-123");
  EXPECT_EQ(logins[1].name, "Ada");
  EXPECT_EQ(logins[1].email, "ada@example.com");
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_TRUE(shares[1].success);

  // A setting that is not a usable account answers as if there were none.
  for (const char* setting : {R"({"userId":"1001","name":"no token tok-SECRET-456"})", "tok-SECRET-789 {", "[]"}) {
    SCOPED_TRACE(setting);
    rt::Storage::SetString(DesktopBridge::kTestAccountKey, setting);
    bridge().CallStatic("facebookLogin");
    e.Step(16667);
    EXPECT_FALSE(logins.back().success);
  }
  // All three test tokens begin with this text, so one search of the whole log covers the good
  // account as well as the settings that could not be used.
  EXPECT_EQ(Log().find("tok-SECRET"), std::string::npos);
}

// Messages may be sent from any thread, but the hooks run on the thread that steps the engine, in
// the order of sending.
TEST_F(BridgeTest, MessagesAreDeliveredInOrderOnTheMainThread) {
  rt::Engine& e = rt::Engine::Get();
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  // Refers to locals of this test, so no frame may run between the end of the body and TearDown,
  // which clears the hook.
  NativeCallBack::onShare = [&](const FBShareResponse& r) {
    seen.push_back(r.message);
    threads.push_back(std::this_thread::get_id());
  };
  std::thread native([] {
    for (const char* m : {"one", "two", "three"})
      NativeBridge::SendMessageToReceiver("NativeCallBack", "onFacebookShareResponse",
                                          Json({{"success", false}, {"message", m}}).dump());
  });
  // Joining first means all three messages are queued before the checks, so an empty list shows
  // that sending alone delivers nothing.
  native.join();
  EXPECT_TRUE(seen.empty());
  e.Step(16667);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());

  // An answer sent while one is handled waits for the next frame.
  NativeCallBack::onShare = [&](const FBShareResponse& r) {
    seen.push_back(r.message);
    if (r.message == "first")
      NativeBridge::SendMessageToReceiver("NativeCallBack", "onFacebookShareResponse", R"({"message":"second"})");
  };
  // The hook answers "first" by sending "second". One Step delivers only the messages already
  // waiting, so a handler that keeps replying cannot hold up a frame.
  NativeBridge::SendMessageToReceiver("NativeCallBack", "onFacebookShareResponse", R"({"message":"first"})");
  e.Step(16667);
  EXPECT_EQ(seen.back(), "first");
  e.Step(16667);
  EXPECT_EQ(seen.back(), "second");

  // No receiver by that name: dropped with a line.
  size_t mark = Log().size();
  NativeBridge::SendMessageToReceiver("Nobody", "onFacebookShareResponse", "{}");
  e.Step(16667);
  EXPECT_NE(LogSince(mark).find("no receiver Nobody for onFacebookShareResponse"), std::string::npos);
  // A message without a receiver leaves the queue too, and is not tried again on later frames.
  EXPECT_EQ(NativeBridge::PendingCount(), 0u);
}

// Create hands back the living receiver if there is one. The receiver stays through scene loads,
// so an answer that arrives after a change of scene still finds its hook.
TEST_F(BridgeTest, ReceiverIsCreatedOnceAndSurvivesSceneLoads) {
  rt::Engine& e = rt::Engine::Get();
  e.RegisterScene("Plain", [] {});
  NativeCallBack* receiver = NativeCallBack::Create();
  EXPECT_EQ(NativeCallBack::Create(), receiver);
  EXPECT_TRUE(NativeCallBack::_inited);
  EXPECT_TRUE(receiver->node()->surviveSceneLoad());

  // A copy elsewhere destroys itself and leaves the first in place.
  rt::Node* copy = e.CreateNode("NativeCallBack");
  copy->AddComponent<NativeCallBack>();
  // Checked before any Step: the copy marks itself destroyed while it is being added, not a frame
  // later.
  EXPECT_TRUE(copy->destroyed());
  e.LoadScene("Plain");
  e.Step(16667);
  EXPECT_EQ(e.Find("NativeCallBack"), receiver->node());

  NativeBridge::SendMessageToReceiver("NativeCallBack", "onFacebookLoginResponse", R"({"success":true,"id":"7"})");
  e.Step(16667);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].id, "7");

  // The flag drops at once, without a Step, so Create can be called straight away and build a new
  // receiver.
  e.Destroy(receiver->node());
  EXPECT_FALSE(NativeCallBack::_inited);
  EXPECT_NE(NativeCallBack::Create(), nullptr);
}

TEST_F(BridgeTest, MessageTableHandlesKnownIgnoredUnknownAndMalformedMessages) {
  rt::Engine& e = rt::Engine::Get();
  struct Case {
    const char* method;
    const char* text;
    size_t logins, shares;  // hook calls this message makes
    const char* logged;     // "" when it logs nothing
  };
  // A message is taken whole or not at all. Text that is cut off or empty, a top level that is no
  // object, "yes" for a bool or 42 for a text id each log one line and call no hook. Of the
  // messages without a hook some are logged, some are passed over in silence, and a name the table
  // does not know is reported.
  const std::vector<Case> cases = {
      {"onFacebookLoginResponse",
       R"({"success":true,"errorMsg":"","id":"42","token":"t0k","email":"p@example.com","name":"Pia"})", 1, 0, ""},
      {"onFacebookLoginResponse", R"({"success":false,"errorMsg":"cancelled"})", 1, 0, ""},
      {"onFacebookLoginResponse", "{\"success\":true,\"token\":\"t0k\"", 0, 0,
       "NativeCallBack: cannot read onFacebookLoginResponse"},
      {"onFacebookLoginResponse", "[true]", 0, 0, "NativeCallBack: cannot read onFacebookLoginResponse"},
      {"onFacebookLoginResponse", R"({"success":"yes","token":"t0k"})", 0, 0,
       "NativeCallBack: cannot read onFacebookLoginResponse"},
      {"onFacebookLoginResponse", R"({"success":true,"id":42})", 0, 0,
       "NativeCallBack: cannot read onFacebookLoginResponse"},
      {"onFacebookShareResponse", R"({"success":true})", 0, 1, ""},
      {"onFacebookShareResponse", R"({"success":false,"message":"No network"})", 0, 1, ""},
      {"onFacebookShareResponse", "", 0, 0, "NativeCallBack: cannot read onFacebookShareResponse"},
      {"onVideoAdFinished", "", 0, 0, "NativeCallBack onVideoAdFinished"},
      {"onShowVideoAdBegin", "x", 0, 0, "NativeCallBack onShowVideoAdBegin"},
      {"onInterstitialAdFinished", "", 0, 0, ""},
      {"onShowVideoAdEnd", "", 0, 0, ""},
      {"onShowInterstitialAdStart", "", 0, 0, ""},
      {"onRemoteConfigReceived", "{}", 0, 0, ""},
      {"onSomethingNew", "{}", 0, 0, "NativeCallBack: unknown message onSomethingNew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.text);
    // Emptied for each row, so the sizes below count only this message's hook calls.
    logins.clear();
    shares.clear();
    size_t mark = Log().size();
    NativeBridge::SendMessageToReceiver("NativeCallBack", c.method, c.text);
    e.Step(16667);
    EXPECT_EQ(logins.size(), c.logins);
    EXPECT_EQ(shares.size(), c.shares);
    std::string logged = LogSince(mark);
    // Tests the first character, so "" selects the branch that demands complete silence.
    if (*c.logged) {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    } else {
      EXPECT_EQ(logged, "");
    }
    // Holds for the unreadable rows as well: the error line names the message but must not quote
    // its text, which may contain a token.
    EXPECT_EQ(logged.find("t0k"), std::string::npos);
  }

  // Fields are read by name; missing ones keep their defaults.
  logins.clear();
  // Unknown keys are ignored, and a null email reads as missing, unlike the numeric id above,
  // which spoils the whole message.
  NativeBridge::SendMessageToReceiver("NativeCallBack", "onFacebookLoginResponse",
                                      R"({"name":"Pia","success":true,"extra":[1],"email":null})");
  e.Step(16667);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins[0].success);
  EXPECT_EQ(logins[0].name, "Pia");
  EXPECT_EQ(logins[0].id, "");
  EXPECT_EQ(logins[0].email, "");

  // Without a waiting handler an answer is dropped quietly.
  NativeCallBack::onLogin = nullptr;
  NativeBridge::SendMessageToReceiver("NativeCallBack", "onFacebookLoginResponse", R"({"success":true})");
  e.Step(16667);
  // The one entry is from the message before; the cleared hook is skipped, not called.
  EXPECT_EQ(logins.size(), 1u);
}

}  // namespace
