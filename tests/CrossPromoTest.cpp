// Cross promotion: the file and banner cache against a loopback server, the banner view, and the
// GIF decoding behind it (GIFs made here with giflib's encoder).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/DesktopDevice.h"
#include "helpers/Files.h"
#include "helpers/FreshWorld.h"
#include "helpers/Sandbox.h"
#include "platform/DesktopBridge.h"
#include "platform/GifDecoder.h"
#include "platform/NativeBridge.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Hash.h"
#include "runtime/Http.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Renderer.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"
#include "runtime/UIButton.h"
#include "runtime/UIGifImage.h"
#include "services/AnalyseManager.h"
#include "services/CrossProm.h"
#include "services/CrossPromoManager.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// GIFs made here.

struct FrameSpec {
  // The rectangle lies within the whole picture, in pixels. MakeGif slices pixels by row, so that
  // vector must hold width * height entries.
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // palette indices, rows top to bottom
  // Hundredths of a second, the unit GIF files use; the decoder reports milliseconds, so 10 here
  // reads back as 100.
  int delayCs = 0;
  int transparent = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
  bool interlace = false;
};

// R, B, G, W.
const std::vector<GifColorType> kPalette = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};

// The write callback giflib calls for each piece of output. UserData is the string given to
// EGifOpen, and returning len reports that everything was written; a smaller number would count as
// a write error.
int AppendTo(GifFileType* gif, const GifByteType* bytes, int len) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), len);
  return len;
}

// Encodes through giflib in the order the format demands: version, screen and palette, then for
// each frame its control block, descriptor and rows, and finally the close. The encoder holds a
// pointer to the local string, so it has to be closed before the string is returned.
std::string MakeGif(int width, int height, const std::vector<FrameSpec>& frames) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendTo, &error);
  EXPECT_NE(gif, nullptr);
  // Selects the 89a version, the one that has the control blocks for delay, transparency and
  // disposal.
  EGifSetGifVersion(gif, true);
  // giflib accepts only a power of two as the number of colours, so a change to the four-entry
  // palette has to keep to that.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(kPalette.size()), kPalette.data());
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
  // Can be freed at once, because giflib made its own copy for the screen descriptor.
  GifFreeMapObject(map);
  for (const FrameSpec& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, f.delayCs, f.transparent};
    GifByteType ext[4];
    size_t size = EGifGCBToExtension(&gcb, ext);
    // A control block applies to the image that follows it, so it must be written before the
    // descriptor.
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), ext), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr), GIF_OK);
    std::vector<int> rows;
    if (f.interlace) {
      // giflib writes rows in the order it is given, so interlacing is up to the caller: four
      // passes, each with a start row and a step. For 11 rows the order is 0, 8, 4, 2, 6, 10, 1,
      // 3, 5, 7, 9.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < f.height; y += step) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // giflib takes a pointer to non-const pixels, so each row is copied out of the const frame.
      std::vector<GifPixelType> line(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
      EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
    }
  }
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  return out;
}

// A one-colour picture of w x h, `frames` frames alternating red and blue.
std::string PlainGif(int w = 2, int h = 2, int frames = 1) {
  // Delays grow with the index: frame 0 is red for 100 ms and frame 1 blue for 200 ms. The banner
  // animation test depends on these times.
  std::vector<FrameSpec> specs;
  for (int i = 0; i < frames; ++i)
    specs.push_back({0, 0, w, h, std::vector<uint8_t>(w * h, static_cast<uint8_t>(i % 2)), 10 * (i + 1)});
  return MakeGif(w, h, specs);
}

// A frame as letters, rows joined by '|': R B G W by colour, '.' transparent, '?' anything else.
std::string Letters(const rt::AnimatedPicture& p, const rt::PictureFrame& f) {
  std::string out;
  for (int y = 0; y < p.height; ++y) {
    if (y) out += '|';
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &f.rgba[(y * p.width + x) * 4];
      char c = '?';
      // A clear pixel gets its dot whatever its colour bytes are. A palette letter needs full
      // opacity and an exact colour, so a half-transparent or blended pixel stays '?'.
      if (px[3] == 0) c = '.';
      for (size_t i = 0; i < kPalette.size(); ++i)
        if (px[3] == 255 && px[0] == kPalette[i].Red && px[1] == kPalette[i].Green && px[2] == kPalette[i].Blue)
          c = "RBGW"[i];
      out += c;
    }
  }
  return out;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  // With an error code, a folder that does not exist gives an empty set instead of an exception.
  // Folders inside are listed by name but not entered.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// The GIF decoder.

TEST(CrossPromoGifTest, FramesComposeWithTheirDelaysTransparencyAndDisposal) {
  // Frame 2 paints blue at column 1 of the middle row and leaves the red at column 2, because its
  // index 3 is transparent. Each disposal takes effect after its own frame was shown, so it
  // becomes visible in the frame after it.
  const std::string gif = MakeGif(4, 3,
                                  {
                                      {0, 0, 4, 3, std::vector<uint8_t>(12, 0), 10},
                                      {1, 1, 2, 1, {1, 3}, 25, 3, DISPOSE_BACKGROUND},  // index 3 is see-through here
                                      {0, 0, 1, 1, {2}, 0, NO_TRANSPARENT_COLOR, DISPOSE_PREVIOUS},
                                      {3, 2, 1, 1, {1}, 7},
                                  });
  rt::AnimatedPicture p;
  std::string error;
  ASSERT_TRUE(platform::GifDecoder::Decode(gif, &p, &error)) << error;
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 3);
  struct Expect {
    const char* picture;
    int delayMs;
  };
  // Clearing frame 2 empties its whole 2 x 1 rectangle, including the red pixel it had left alone,
  // hence "R..R". Delays are ten times the values given above, and a delay of 0 stays 0.
  const Expect expected[] = {
      {"RRRR|RRRR|RRRR", 100},
      {"RRRR|RBRR|RRRR", 250},
      {"GRRR|R..R|RRRR", 0},   // the last frame's rectangle was cleared
      {"RRRR|R..R|RRRB", 70},  // the green pixel was put back
  };
  ASSERT_EQ(p.frames.size(), std::size(expected));
  for (size_t i = 0; i < p.frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Letters(p, p.frames[i]), expected[i].picture);
    EXPECT_EQ(p.frames[i].delayMs, expected[i].delayMs);
  }
}

TEST(CrossPromoGifTest, InterlacedRowsComeBackInOrder) {
  std::vector<uint8_t> pixels;
  std::string expected;
  // Row y has colour y % 4, so the expected picture runs R, B, G, W down the rows. Left in stored
  // order it would begin R, R, R, G, G, G, since rows 0, 8, 4 and then 2, 6, 10 come first.
  for (int y = 0; y < 11; ++y) {
    pixels.insert(pixels.end(), 2, static_cast<uint8_t>(y % 4));
    expected += std::string(y ? "|" : "") + std::string(2, "RBGW"[y % 4]);
  }
  rt::AnimatedPicture p;
  std::string error;
  ASSERT_TRUE(platform::GifDecoder::Decode(MakeGif(2, 11, {{0, 0, 2, 11, pixels, 4, -1, 0, true}}), &p, &error))
      << error;
  ASSERT_EQ(p.frames.size(), 1u);
  EXPECT_EQ(Letters(p, p.frames[0]), expected);
}

TEST(CrossPromoGifTest, BrokenFilesAreRefusedWithAMessage) {
  const std::string good = PlainGif(3, 2, 2);
  // The start of a control block: introducer, label and a length of 4. Adding its four data bytes
  // and the closing zero gives 8 bytes, after which the image descriptor begins with a comma.
  const size_t control = good.find("\x21\xF9\x04");
  ASSERT_NE(control, std::string::npos);
  const size_t image = control + 8;  // the first image descriptor
  ASSERT_EQ(good[image], ',');
  // Overwrites without changing the length, so the offsets found in the good file stay valid.
  auto patched = [&](size_t at, std::string bytes) {
    std::string g = good;
    g.replace(at, bytes.size(), bytes);
    return g;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Bytes 6 to 9, behind the signature, are the screen width and height; a frame's size starts 5
  // bytes into its descriptor, after the comma, left and top. Four FF bytes mean 65535 x 65535.
  // The explicit length of 4 is needed because a plain literal would end at its first zero.
  const Case cases[] = {
      {"empty", ""},
      {"signature only", "GIF89a"},
      {"not a GIF", "<html>not found</html>"},
      {"a PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"},
      {"screen and colours, no frame", good.substr(0, image)},
      {"cut inside the first frame", good.substr(0, image + 14)},
      {"cut inside the second frame", good.substr(0, good.size() - 6)},
      {"zero-sized screen", patched(6, std::string("\0\0\0\0", 4))},
      {"screen beyond the size limit", patched(6, "\xFF\xFF\xFF\xFF")},
      {"frame beyond the size limit", patched(image + 5, "\xFF\xFF\xFF\xFF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::AnimatedPicture p;
    std::string error;
    // A refusal has to leave a message and no frames. That covers the file cut inside its second
    // frame too: the intact first frame is not handed out.
    EXPECT_FALSE(platform::GifDecoder::Decode(c.bytes, &p, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(p.frames.empty());
  }
  // A missing trailer or bytes after it are tolerated, as browsers do.
  for (const std::string& bytes : {good.substr(0, good.size() - 1), good + "trailing"}) {
    // Dropping one byte removes just the trailer that closing the encoder wrote last, so both
    // frames are still complete.
    rt::AnimatedPicture p;
    std::string error;
    EXPECT_TRUE(platform::GifDecoder::Decode(bytes, &p, &error)) << error;
    EXPECT_EQ(p.frames.size(), 2u);
  }
  // Random damage never crashes; what decodes has whole frames.
  std::mt19937 rng(7);
  // The generator starts from a fixed seed and the standard defines its sequence, so a failing
  // round can be repeated.
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    // Damages one to four bytes, depending on the round. Every fifth round also cuts the file to a
    // random shorter length, possibly to nothing.
    for (int k = 0; k < 1 + round % 4; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    if (round % 5 == 0) bytes.resize(rng() % bytes.size());
    rt::AnimatedPicture p;
    std::string error;
    if (platform::GifDecoder::Decode(bytes, &p, &error)) {
      // The width is widened to size_t first, so the product of two large sizes and 4 is not
      // computed in int.
      for (const auto& f : p.frames) ASSERT_EQ(f.rgba.size(), static_cast<size_t>(p.width) * p.height * 4);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The manager against a loopback server.

class CrossPromoTest : public ::testing::Test {
 protected:
  // The log, data folder and storage are set up before the engine, so whatever starts with the
  // engine already uses the temporary folder. The server runs on its own thread, and its handlers
  // reach the fixture through this.
  void SetUp() override {
    rt::SetLogToStderr(false);
    // Keeps a proxy configured on the machine from taking the loopback requests.
    setenv("NO_PROXY", "127.0.0.1", 1);
    logFile = dir / "corvale.log";
    rt::SetLogFile(logFile.string());
    rt::Paths::SetDataDir(dataDir());
    ASSERT_TRUE(rt::Storage::Open(dir / "prefs.sqlite"));
    rt::Engine::Create(rt::EngineOptions{});

    server.Get("/cross.json", [this](const httplib::Request& req, httplib::Response& res) {
      // Record takes and releases the mutex itself. Calling it under the lock on the next line
      // would deadlock, because std::mutex is not recursive.
      Record(req.path);
      std::lock_guard lock(mutex);
      res.status = crossStatus;
      res.set_content(crossBody, "application/json");
    });
    server.Get(R"(/img/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req.path);
      int now = ++inFlight;
      // Raises the maximum without a lock: when the exchange fails, seen is refreshed with the
      // current value, and the loop ends once the value is stored or another thread has stored one
      // at least as high.
      for (int seen = maxInFlight; now > seen && !maxInFlight.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(20ms);  // long enough for parallel requests to overlap
      --inFlight;
      // Locked only after the sleep. Held earlier, the mutex would stop a second request in Record
      // before it was counted, and parallel downloads would look sequential.
      std::lock_guard lock(mutex);
      auto it = images.find(req.matches[1]);
      if (it == images.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/gif");
    });
    // One request per connection, so no idle kept-alive connection occupies a server thread when
    // the server is stopped.
    server.set_keep_alive_max_count(1);
    // Binding happens here and listening on the thread, so the port is known before any address is
    // built from it.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // Stopping a server that has not started listening would leave its thread waiting.
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
  }
  // Runs even when an assertion in SetUp failed, hence the joinable check. Requests are cancelled
  // while the server still answers, and the server is stopped before the join, since listening
  // returns only then. The log is redirected because its file lies in the folder about to be
  // removed.
  void TearDown() override {
    rt::Http::CancelAll();
    rt::Engine::Shutdown();
    server.stop();
    if (thread.joinable()) thread.join();
    rt::Storage::Close();
    sandbox::RestoreDataDir();
    rt::SetLogFile("/dev/null");
  }

  fs::path dataDir() const { return dir / "data"; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  void Record(const std::string& path) {
    std::lock_guard lock(mutex);
    requests.push_back(path);
  }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex);
    return requests;
  }
  int ImageRequests() {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // and its result adds 0 or 1.
    for (const auto& r : Requests()) n += r.rfind("/img/", 0) == 0;
    return n;
  }
  // A JSON string is sent as its raw text and anything else is serialised, so a test can also
  // serve bodies that are not valid JSON.
  void Serve(const Json& file, int status = 200) {
    std::lock_guard lock(mutex);
    crossBody = file.is_string() ? file.get<std::string>() : file.dump();
    crossStatus = status;
  }
  Json App(const std::string& name, const std::string& image) {
    return {{"name", name},
            {"google", "https://play.google.com/store/apps/details?id=com.orvane." + name},
            {"ios", "https://apps.apple.com/app/" + name},
            {"imageUrl", Url("/img/" + image)},
            {"weight", 1.5}};
  }

  // A new process on the same data folder and storage.
  void Restart() {
    rt::Http::CancelAll();
    rt::Engine::Shutdown();
    rt::Engine::Create(rt::EngineOptions{});
  }
  // Prepare, then drive the client as the frame loop does until the downloads are over.
  void RunPrepare(const std::string& url = "") {
    // The address has to be set before Prepare, which sends the first request. Replies are handled
    // inside Poll on this thread, so the loop must keep polling. It ends when no request is
    // pending and the manager reports no download. The deadline's assertion leaves this helper but
    // not the calling test.
    CrossPromoManager* cm = CrossPromoManager::Instance();
    cm->crossUrl = url.empty() ? Url("/cross.json") : url;
    cm->Prepare();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (rt::Http::PendingCount() > 0 || cm->IsDownloading()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      rt::Http::Poll();
      std::this_thread::sleep_for(2ms);  // real sockets; the game itself never sleeps
    }
  }
  std::string Stored() { return rt::Storage::GetString(CrossPromoManager::CrossKey); }
  const CrossLocalCfg& cfg() { return CrossPromoManager::Instance()->GetCrossCfg(); }
  // A banner's file name is the hash of its full address, not of its content, so a new address
  // means a new file.
  std::string Md5(const std::string& image) { return rt::Hash::Md5Hex(Url("/img/" + image)); }
  bool Logged(const std::string& text) { return AnyLineHas(logFile, text); }

  TempDir dir;
  fs::path logFile;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Server threads and the test both use the replies and the request list, so those accesses go
  // through this lock.
  std::mutex mutex;
  std::string crossBody;
  int crossStatus = 200;
  std::map<std::string, std::string> images;
  std::vector<std::string> requests;
  std::atomic<int> inFlight{0}, maxInFlight{0};
};

Json LocalItem(const std::string& url, const std::string& imageUrl, const std::string& name) {
  return {{"loaded", true}, {"url", url}, {"imageUrl", imageUrl}, {"name", name}};
}

TEST_F(CrossPromoTest, BannersDownloadOneAtATimeInFileOrderUnderMd5Names) {
  // missing.gif has no entry, so the server answers 404 for it.
  images = {{"a.gif", PlainGif(2, 2, 2)}, {"c.gif", PlainGif(3, 1)}};
  Serve({{"open", true},
         {"level", 3},
         {"apps", {App("alpha", "a.gif"), App("beta", "missing.gif"), App("gamma", "c.gif")}},
         {"urls", {"https://example.com/share/1", "https://example.com/share/2"}}});
  RunPrepare();

  // The exact list proves order and count together: the failed banner is requested once, and the
  // one behind it still follows.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"/cross.json", "/img/a.gif", "/img/missing.gif", "/img/c.gif"}));
  EXPECT_EQ(maxInFlight.load(), 1);
  EXPECT_EQ(Listing(dataDir()), (std::set<std::string>{Md5("a.gif"), Md5("c.gif")}));
  EXPECT_EQ(ReadFile(dataDir() / Md5("a.gif")), images["a.gif"]);
  EXPECT_EQ(ReadFile(dataDir() / Md5("c.gif")), images["c.gif"]);

  // The failed app has no item, and neither the ios address nor the weight is kept. The items
  // carry the google address, the one a tap opens.
  const Json expected = {
      {"open", true},
      {"level", 3},
      {"items",
       {LocalItem("https://play.google.com/store/apps/details?id=com.orvane.alpha", Url("/img/a.gif"), "alpha"),
        LocalItem("https://play.google.com/store/apps/details?id=com.orvane.gamma", Url("/img/c.gif"), "gamma")}},
      {"urls", {"https://example.com/share/1", "https://example.com/share/2"}}};
  EXPECT_EQ(Json::parse(Stored()), expected);
  EXPECT_EQ(Json::parse(cfg().ToJson()), expected);
  for (const std::string& line : std::vector<std::string>{
           "Cross Server Response:{", "Cross Prom Downloading:alpha,index:0,url:" + Url("/img/a.gif"),
           "Cross Prom Downloaded:alpha,url:" + Url("/img/a.gif"),
           "Cross Prom Downloading:beta,index:1,url:", "Cross Prom Downloaded:gamma,url:", "Cross Prom Cached Count:2"})
    EXPECT_TRUE(Logged(line)) << line;
  EXPECT_FALSE(Logged("Cross Prom Downloaded:beta"));
}

TEST_F(CrossPromoTest, CachedBannersAreReusedWithoutDownloadingAgain) {
  images = {{"a.gif", PlainGif()}, {"c.gif", PlainGif()}};
  Serve({{"open", true}, {"level", 1}, {"apps", {App("alpha", "a.gif"), App("gamma", "c.gif")}}});
  RunPrepare();
  ASSERT_EQ(ImageRequests(), 2);
  const Json first = Json::parse(Stored());

  // Unchanged addresses: nothing is downloaded and nothing stored again (the stored text keeps
  // its own formatting).
  Restart();
  // The indented text holds the same data as the compact form the manager writes, so finding it
  // unchanged shows that no store took place.
  const std::string pretty = first.dump(2);
  rt::Storage::SetString(CrossPromoManager::CrossKey, pretty);
  RunPrepare();
  EXPECT_EQ(ImageRequests(), 2);
  EXPECT_EQ(Stored(), pretty);
  EXPECT_TRUE(Logged("Cross Prom Cached:alpha,url:" + Url("/img/a.gif")));

  // Files on disk whose items the cache lost are taken back as loaded.
  Restart();
  // Only the item list is lost; the files remain, and the hash of each address leads back to them.
  rt::Storage::DeleteKey(CrossPromoManager::CrossKey);
  RunPrepare();
  EXPECT_EQ(ImageRequests(), 2);
  EXPECT_EQ(Json::parse(Stored()), first);
}

TEST_F(CrossPromoTest, ANewImageAddressReplacesTheAppsItemAndAppsThatLeaveStay) {
  images = {{"a.gif", PlainGif()}, {"a2.gif", PlainGif(4, 4)}, {"c.gif", PlainGif()}};
  Serve({{"open", true}, {"apps", {App("alpha", "a.gif"), App("gamma", "c.gif")}}});
  RunPrepare();

  Restart();
  Serve({{"open", true}, {"apps", {App("alpha", "a2.gif"), App("gamma", "c.gif")}}});
  RunPrepare();
  // Two downloads from the first run plus one for the new address; the unchanged banner is not
  // fetched again.
  EXPECT_EQ(ImageRequests(), 3);
  const std::string alpha = "https://play.google.com/store/apps/details?id=com.orvane.alpha";
  const std::string gamma = "https://play.google.com/store/apps/details?id=com.orvane.gamma";
  // The outdated item is removed and its successor appended, so alpha now stands behind gamma.
  // Items are matched by app, not by image address.
  const Json items = {LocalItem(gamma, Url("/img/c.gif"), "gamma"), LocalItem(alpha, Url("/img/a2.gif"), "alpha")};
  EXPECT_EQ(Json::parse(Stored())["items"], items);
  EXPECT_EQ(ReadFile(dataDir() / Md5("a2.gif")), images["a2.gif"]);

  Restart();
  Serve({{"open", true}, {"apps", {App("gamma", "c.gif")}}});
  RunPrepare();
  // alpha has left the server's file, yet its item stays, in the same order.
  EXPECT_EQ(Json::parse(Stored())["items"], items);
  EXPECT_EQ(cfg().items.size(), 2u);
}

TEST_F(CrossPromoTest, BrokenOrMissingRepliesKeepTheCache) {
  const std::string seeded =
      Json{{"open", true},
           {"level", 2},
           {"items", {LocalItem("https://play.google.com/store/apps/details?id=x", Url("/img/x.gif"), "x")}},
           {"urls", {"https://example.com/s"}}}
          .dump();
  images = {{"new.gif", PlainGif()}};
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool unreachable;
  };
  // Several bodies would change the cache if they were partly applied: the 500 reply and the one
  // with a numeric share address both say open is false. 2.5 is not cut to 2, and 99999999999
  // exceeds the 32-bit limit of 2147483647. One bad value rejects the whole reply.
  const Case cases[] = {
      {"server error", R"({"open": false})", 500, false},
      {"unreachable", "", 200, true},
      {"not JSON", "<html>busy</html>", 200, false},
      {"truncated JSON", R"({"open": true, "apps": [)", 200, false},
      {"not an object", "[]", 200, false},
      {"open is a text", R"({"open": "false"})", 200, false},
      {"level is not whole", R"({"open": true, "level": 2.5})", 200, false},
      {"level out of range", R"({"open": true, "level": 99999999999})", 200, false},
      {"an app that is not an object", R"({"open": true, "apps": [1]})", 200, false},
      {"an image address that is a number", R"({"open": true, "apps": [{"name": "n", "imageUrl": 5}]})", 200, false},
      {"a share address that is a number", R"({"open": false, "urls": [1]})", 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Seeded after the restart and before Prepare, so this start finds the stored cache. Text is
    // compared, which also catches a rewrite with equal content.
    rt::Storage::SetString(CrossPromoManager::CrossKey, seeded);
    // Wrapping the body in a JSON string makes Serve send it as it stands, broken or not.
    Serve(Json(c.body), c.status);
    RunPrepare(c.unreachable ? "http://127.0.0.1:1/cross.json" : "");
    EXPECT_EQ(Stored(), seeded);
    EXPECT_EQ(cfg().ToJson(), seeded);
  }
  EXPECT_EQ(ImageRequests(), 0);
  EXPECT_TRUE(Logged("Cross Server Response:<html>busy</html>"));
}

TEST_F(CrossPromoTest, AClosedFileClosesTheCacheAtOnceAndKeepsItsItems) {
  const Json item = LocalItem("https://play.google.com/store/apps/details?id=x", Url("/img/x.gif"), "x");
  rt::Storage::SetString(CrossPromoManager::CrossKey,
                         Json{{"open", true}, {"level", 2}, {"items", {item}}, {"urls", Json::array()}}.dump());
  Serve({{"open", false}, {"level", 9}, {"apps", {App("alpha", "a.gif")}}, {"urls", {"https://example.com/s"}}});
  RunPrepare();
  // Of a closed file, the open flag and the share addresses are taken over. The level stays 2
  // although the reply says 9, and alpha is neither listed nor downloaded.
  EXPECT_EQ(Json::parse(Stored()),
            (Json{{"open", false}, {"level", 2}, {"items", {item}}, {"urls", {"https://example.com/s"}}}));
  EXPECT_FALSE(cfg().open);
  EXPECT_EQ(ImageRequests(), 0);
}

TEST_F(CrossPromoTest, HostileEntriesNeverLeaveTheDataFolder) {
  // The page is served with status 200 and an image content type, so only a look at the bytes can
  // tell that it is no GIF.
  images = {{"page.html", "<html>a page</html>"}, {"ok.gif", PlainGif()}};
  // The query is full of steps upwards. The server looks up ok.gif without the query, while the
  // file name is the hash of the whole address and so contains no path separators.
  const std::string okUrl = Url("/img/ok.gif?to=../../../../tmp/x");
  Serve({{"open", true},
         {"apps",
          {{{"name", "../../up\nfake log line"}, {"google", "https://x"}, {"imageUrl", Url("/img/../../etc/passwd")}},
           {{"name", "local file"}, {"google", "https://x"}, {"imageUrl", "file:///etc/hostname"}},
           {{"name", "not a gif"}, {"google", "https://x"}, {"imageUrl", Url("/img/page.html")}},
           {{"name", "no address"}, {"google", "https://x"}, {"imageUrl", ""}},
           {{"name", "ok"}, {"google", "https://y"}, {"imageUrl", okUrl}}}}});
  RunPrepare();
  EXPECT_EQ(Listing(dataDir()), (std::set<std::string>{rt::Hash::Md5Hex(okUrl)}));
  std::set<std::string> outside;
  // SQLite may keep side files next to the database, so everything starting with the database name
  // is left out.
  for (const std::string& name : Listing(dir.path))
    if (name.rfind("prefs.sqlite", 0) != 0) outside.insert(name);
  EXPECT_EQ(outside, (std::set<std::string>{"data", "corvale.log"}));
  ASSERT_EQ(cfg().items.size(), 1u);
  EXPECT_EQ(cfg().items[0].name, "ok");
  EXPECT_FALSE(Logged("\nfake log line")) << "names are logged on one line";
  // A raw line break in the app name would make the rest of it a log line of its own, which
  // reading line by line would reveal.
  std::ifstream in(logFile);
  for (std::string line; std::getline(in, line);) EXPECT_NE(line.rfind("fake log line", 0), 0u);
}

TEST_F(CrossPromoTest, RandomPicksCoverEveryCandidate) {
  CrossPromoManager* cm = CrossPromoManager::Instance();
  EXPECT_FALSE(cm->GetLoadedCrossItem());
  EXPECT_EQ(cm->GetRandomShareUrl(), "");
  // The middle item is not loaded and must never be picked.
  cm->localCfg.items = {{true, "a", "ia", "A"}, {false, "b", "ib", "B"}, {true, "c", "ic", "C"}};
  cm->localCfg.urls = {"u1", "u2"};
  std::set<std::string> items, urls;
  // With two candidates and even picks, missing one in 200 draws has a chance of about 2 *
  // 0.5^200, so the exact sets below do not make the test flaky.
  for (int i = 0; i < 200; ++i) {
    items.insert(cm->GetLoadedCrossItem()->url);
    urls.insert(cm->GetRandomShareUrl());
  }
  EXPECT_EQ(items, (std::set<std::string>{"a", "c"}));
  EXPECT_EQ(urls, (std::set<std::string>{"u1", "u2"}));
}

// The banner view.

class CrossPromoBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.OpenStorage());
    device.Install(dir);
  }
  void TearDown() override {
    world.Close();
    device.Remove();
  }

  // A new process whose player is at `level` and whose cache is `cfg`, with its own log.
  void Boot(const CrossLocalCfg& cfg, int level = 5, rt::EngineOptions options = {}) {
    // The engine comes first, and the player's level and the cache are in place before the banner
    // is created, because the banner decides from them whether to show. A separate log for each
    // boot keeps lines of an earlier case out of Logged. The step at the end lets the banner start
    // before a test looks at it.
    rt::Engine::Create(options);
    logFile = dir / ("log-" + std::to_string(++boots));
    rt::SetLogFile(logFile.string());
    PlayerMan::Instance()->InitData();
    PlayerMan::Instance()->SetLevel(level);
    CrossPromoManager::Instance()->localCfg = cfg;
    rt::Node* canvas = rt::ui::MakeCanvas("Canvas");
    banner = CrossProm::Create(canvas, "CrossProm", rt::ui::kCenter, {0, 0}, {720, 1280});
    rt::Engine::Get().Step(16667);
  }
  static CrossLocalCfg Cfg(bool open, int level, bool loaded = true, const std::string& url = kStore) {
    CrossLocalCfg c;
    c.open = open;
    c.level = level;
    c.items = {{loaded, url, kImage, "Alpha"}};
    return c;
  }
  // Puts the file where the manager looks for this image address, in binary mode so that no byte
  // is translated. Has to be called before Boot, as the banner reads it while starting.
  void WriteBanner(const std::string& bytes) {
    std::ofstream(CrossPromoManager::CachePath(kImage), std::ios::binary) << bytes;
  }
  bool Logged(const std::string& text) { return AnyLineHas(logFile, text); }
  int Tracked(const std::string& name) {
    int n = 0;
    for (const auto& e : AnalyseManager::Instance()->tracked) n += e.name == name;
    return n;
  }
  std::string argsOut() const { return device.opened.string(); }
  std::string OpenedUrl() { return device.OpenedUrl(); }
  void Click() { banner->node()->FindDeep("OnAdsClicked")->GetComponent<rt::UIButton>()->Press(); }

  static constexpr const char* kStore = "https://play.google.com/store/apps/details?id=com.orvane.alpha";
  static constexpr const char* kImage = "https://example.com/cross/alpha.gif";
  FreshWorld world{"data"};
  // Refers to a member of world, so world has to be declared above it.
  TempDir& dir = world.dir;
  DesktopDevice device;
  fs::path logFile;
  int boots = 0;
  CrossProm* banner = nullptr;
};

TEST_F(CrossPromoBannerTest, TheViewShowsACachedBannerOnlyWhenOpenAndAtTheLevel) {
  enum class Disk { Gif, Broken, None };
  struct Case {
    const char* name;
    CrossLocalCfg cfg;
    Disk disk;
    bool shown;
    std::string log;
  };
  // The player is at level 5 by default, so limits 6 and 5 test both sides of the boundary:
  // reaching the limit is enough. In the case with no loaded item the GIF is on disk, which shows
  // that the item's flag decides and not the file.
  const Case cases[] = {
      {"first start without network", CrossLocalCfg{}, Disk::None, false, "Cross Prom UI Closed"},
      {"closed, GIFs cached", Cfg(false, 0), Disk::Gif, false, "Cross Prom UI Closed"},
      {"player one level below", Cfg(true, 6), Disk::Gif, false, "Cross Prom UI Closed: level limit:6"},
      {"player at the level", Cfg(true, 5), Disk::Gif, true, std::string("Cross Prom UI Showed:Alpha, Url:") + kImage},
      {"no item is loaded", Cfg(true, 0, false), Disk::Gif, false, "Cross Prom UI No Items"},
      {"the file is gone", Cfg(true, 0), Disk::None, false, "Cross Prom UI Error:"},
      {"the file does not decode", Cfg(true, 0), Disk::Broken, false, "Cross Prom UI Error:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Each case begins without a file. The error code keeps the first removal, with nothing there,
    // from throwing.
    fs::remove(CrossPromoManager::CachePath(kImage), ec);
    if (c.disk == Disk::Gif) WriteBanner(PlainGif(2, 2, 3));
    if (c.disk == Disk::Broken) WriteBanner("GIF89a\x02\x00\x02\x00 and then nothing useful");
    Boot(c.cfg);
    EXPECT_EQ(banner->node()->activeSelf(), c.shown);
    EXPECT_TRUE(Logged(c.log)) << c.log;
    EXPECT_EQ(Tracked("CrossShowed"), c.shown ? 1 : 0);
    EXPECT_EQ(banner->animatedImage->IsPlaying(), c.shown);
    if (c.shown) {
      EXPECT_EQ(banner->animatedImage->picture()->frames.size(), 3u);
    }
    EXPECT_EQ(banner->crossItem.has_value(), c.shown);
    rt::Engine::Shutdown();
  }
}

TEST_F(CrossPromoBannerTest, ATapOpensTheStoreAddressOfTheShownApp) {
  WriteBanner(PlainGif());
  Boot(Cfg(true, 0));
  Click();
  EXPECT_EQ(OpenedUrl(), kStore);
  EXPECT_EQ(Tracked("CrossClicked"), 1);
  rt::Engine::Shutdown();

  struct Case {
    const char* name;
    CrossLocalCfg cfg;
  };
  // The GIF written above is still on disk, so the last three cases have a banner and are refused
  // because of the address scheme. In the first case there is no shown item to open.
  const Case refused[] = {
      {"no banner shown", Cfg(false, 0)},
      {"a script address", Cfg(true, 0, true, "javascript:alert(1)")},
      {"a local file", Cfg(true, 0, true, "file:///etc/passwd")},
      {"a mail address", Cfg(true, 0, true, "mailto:someone@example.com")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Boot(c.cfg);
    // The press reaches the button even when the banner is hidden, so the refusal has to come from
    // the click handler.
    Click();
    EXPECT_EQ(Tracked("CrossClicked"), 0);
    rt::Engine::Shutdown();
  }
  EXPECT_FALSE(fs::exists(argsOut()));
}

// Reads the pixel at the middle of the frame drawn now.
std::array<uint8_t, 4> MiddlePixel(const fs::path& png) {
  EXPECT_TRUE(rt::Engine::Get().renderer()->SavePng(rt::Engine::Get(), png.string()));
  SDL_Surface* loaded = IMG_Load(png.c_str());
  EXPECT_NE(loaded, nullptr);
  // The zeros returned here have alpha 0 and so match neither expected colour.
  if (!loaded) return {};
  // Fixes the byte order as red, green, blue, alpha, whatever layout the loader chose for the
  // file.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  // The pitch is the length of a row in bytes and may include padding, so rows are stepped by it
  // and not by width * 4.
  const uint8_t* px = static_cast<const uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
  std::array<uint8_t, 4> out{px[0], px[1], px[2], px[3]};
  SDL_FreeSurface(rgba);
  return out;
}

TEST_F(CrossPromoBannerTest, TheBannerAnimatesOnTheGameClock) {
  // Red for 100 ms, blue for 200 ms, looping.
  WriteBanner(PlainGif(2, 2, 2));
  rt::EngineOptions options;
  // This backend really draws, which the pixel check needs. The window keeps the banner's 720 :
  // 1280 proportions at a tenth of the size, so the middle pixel lies on the banner.
  options.backend = rt::Backend::Software;
  options.width = 72;
  options.height = 128;
  Boot(Cfg(true, 0), 5, options);
  ASSERT_TRUE(banner->node()->activeSelf());
  const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  struct Step {
    double advance;
    std::array<uint8_t, 4> colour;
    int frame;
  };
  // The advances add up to 0, 150, 350 and 450 ms in a loop of 300 ms, so the last two fall at 50
  // and 150 ms of the second round. The later three points lie at least 50 ms from a frame change,
  // which leaves room for the step made in Boot.
  const Step steps[] = {{0, red, 0}, {0.15, blue, 1}, {0.2, red, 0}, {0.1, blue, 1}};
  for (const Step& s : steps) {
    rt::Engine::Get().Advance(s.advance);
    EXPECT_EQ(banner->animatedImage->CurrentFrame(), s.frame);
    EXPECT_EQ(MiddlePixel(dir / "shot.png"), s.colour);
  }
  // Each frame went to the cache once, named by its content.
  auto frames = Listing(rt::Paths::CacheDir() / "frames");
  // Four checks over more than one loop leave two files, so a repeated frame reuses its own. A
  // name is 32 characters plus a four-character ending.
  EXPECT_EQ(frames.size(), 2u);
  for (const auto& name : frames) EXPECT_EQ(name.size(), 32u + 4u) << name;
}

}  // namespace
