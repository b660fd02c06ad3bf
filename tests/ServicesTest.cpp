/*
 * Checks the runtime's small services: digests, text lookup in language files, data paths, locale
 * and device facts, and opening links. These services keep state for the whole process, such as
 * the loaded language, the data directory and the URL opener, so the tests that replace the
 * directory or the opener put them back at the end. Environment variables are set through guards
 * that live for one block or test, and the files read come from a temporary directory. Where a
 * rule has many cases they stand in a table, with a trace that names the failing row.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "helpers/EnvGuard.h"
#include "helpers/Files.h"
#include "helpers/Sandbox.h"
#include "helpers/TempDir.h"
#include "runtime/Hash.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/SystemInfo.h"

namespace {

namespace fs = std::filesystem;

// The parent directories come first because an ofstream does not create them and would fail
// without an exception. The stream is a temporary, so the file is flushed and closed when the
// statement ends and can be read right after.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(ServicesTest, HashesMatchKnownVectors) {
  EXPECT_EQ(rt::Hash::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(rt::Hash::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(rt::Hash::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(rt::Hash::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The length 3 is needed: built from the pointer alone, the string would stop at the NUL and
  // hold just "a".
  const std::string withNul("a\0b", 3);  // every byte counts, NUL included
  EXPECT_EQ(rt::Hash::Sha1Hex(withNul), "4a3dec2d1f8245280855c42db0ee4239f917fdb8");
  EXPECT_EQ(rt::Hash::Md5Hex(withNul), "70350f6027bce3713f6b76473084309b");
}

class ServicesLocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SetLogToStderr(false);
    // English has a key that French lacks, and n holds a number, so the tests can tell a fallback
    // from a value of the wrong type.
    WriteFile(dir / "en.json", R"({"hello":"Hello","score":"Score {0} of {1}","only_en":"English only","n":5})");
    WriteFile(dir / "fr.json", R"({"hello":"Bonjour","score":"{1} : {0}"})");
    // The file exists, but its array is never closed, so xx must end up like a language with no
    // file.
    WriteFile(dir / "xx.json", R"(["not", "an", "object")");
  }
  TempDir dir;
};

TEST_F(ServicesLocalizationTest, LoadsTheLanguageOrFallsBackToEnglish) {
  struct Case {
    const char* requested;
    bool found;
    const char* current;
    const char* hello;
  };
  // found says whether the requested language itself was loaded, not whether there is text to
  // show. fr_CA has no file and drops to fr, so the call returns false while the French text is in
  // use.
  const Case cases[] = {
      {"fr", true, "fr", "Bonjour"}, {"fr_CA", false, "fr", "Bonjour"}, {"de", false, "en", "Hello"},
      {"xx", false, "en", "Hello"},  {"../fr", false, "en", "Hello"},   {"", false, "en", "Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(rt::Localization::LoadFrom(dir.path, c.requested), c.found);
    EXPECT_EQ(rt::Localization::CurrentLanguage(), c.current);
    EXPECT_EQ(rt::Localization::Get("hello"), c.hello);
    EXPECT_EQ(rt::Localization::Get("n"), "n");  // not a text
  }

  // The last row left English loaded. With en.json gone, a failed load must drop those texts too,
  // or "hello" would still give "Hello" instead of its key.
  fs::remove(dir / "en.json");
  EXPECT_FALSE(rt::Localization::LoadFrom(dir.path, "de"));
  EXPECT_EQ(rt::Localization::Get("hello"), "hello");
}

TEST_F(ServicesLocalizationTest, MissingKeysShowEnglishThenTheKeyAndLogOnce) {
  fs::path log = dir / "corvale.log";
  rt::SetLogFile(log.string());
  ASSERT_TRUE(rt::Localization::LoadFrom(dir.path, "fr"));
  EXPECT_EQ(rt::Localization::Get("only_en"), "English only");
  EXPECT_EQ(rt::Localization::Get("btnNowhere"), "btnNowhere");
  EXPECT_EQ(rt::Localization::Get("btnNowhere"), "btnNowhere");
  // The log is read while still in use, so the line about the missing key must have reached the
  // disk by now.
  std::string text = ReadFile(log);
  size_t first = text.find("btnNowhere");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("btnNowhere", first + 1), std::string::npos) << text;
}

TEST_F(ServicesLocalizationTest, FormatReplacesNumberedPlaceholders) {
  ASSERT_TRUE(rt::Localization::LoadFrom(dir.path, "en"));
  EXPECT_EQ(rt::Localization::Format("score", 3, "ten"), "Score 3 of ten");
  // Argument 0 is itself the text {1}. Replacing {0} and then scanning the result again would give
  // "Score 2.5 of 2.5".
  EXPECT_EQ(rt::Localization::Format("score", std::string("{1}"), 2.5), "Score {1} of 2.5");  // no second pass
  EXPECT_EQ(rt::Localization::Format("score", 7), "Score 7 of {1}");  // a missing argument stays visible
  ASSERT_TRUE(rt::Localization::LoadFrom(dir.path, "fr"));
  EXPECT_EQ(rt::Localization::Format("score", 3, "10"), "10 : 3");  // order is the language's
  EXPECT_EQ(rt::Localization::Format("Level {0}", 4), "Level 4");   // a missing key formats itself
}

TEST(ServicesTest, PathsFollowFlagsAndEnvironment) {
  TempDir dir;
  EnvGuard assets("CORVALE_ASSETS", dir.path.string());
  EnvGuard home("HOME", (dir / "home").string());
  {
    EnvGuard xdg("XDG_DATA_HOME", (dir / "xdg").string());
    // An empty path takes back a directory set by hand, so the environment decides in this block
    // and in the next.
    rt::Paths::SetDataDir({});
    EXPECT_EQ(rt::Paths::DataDir(), dir / "xdg" / "corvale");
  }
  {
    // A relative XDG_DATA_HOME does not count, and the path falls back to HOME. SetDataDir is not
    // called again, so the answer cannot be one kept from the block above.
    EnvGuard xdg("XDG_DATA_HOME", std::string("relative/ignored"));
    EXPECT_EQ(rt::Paths::DataDir(), dir / "home" / ".local" / "share" / "corvale");
  }
  // A directory set by hand wins over the environment and is used as it is, with no "corvale"
  // added. Nothing has created it yet, so CacheDir has to make the whole chain.
  rt::Paths::SetDataDir(dir / "flag" / "data");
  EXPECT_EQ(rt::Paths::CacheDir(), dir / "flag" / "data" / "cache");
  EXPECT_TRUE(fs::is_directory(dir / "flag" / "data" / "cache"));
  sandbox::RestoreDataDir();

  EXPECT_EQ(rt::Paths::Resource("Corvale/Config/x.json"), dir / "Corvale/Config/x.json");
  WriteFile(dir / "Corvale" / "Localization" / "en.json", R"({"hello":"Hi"})");
  rt::SetLogToStderr(false);
  EXPECT_TRUE(rt::Localization::Load("en"));
  EXPECT_EQ(rt::Localization::Get("hello"), "Hi");
}

TEST(ServicesTest, LanguageAndRegionComeFromTheLocale) {
  struct Case {
    std::optional<std::string> lcAll, lang;
    const char* language;
    const char* region;
  };
  // LC_ALL wins over LANG, but an empty LC_ALL counts as unset, hence pt and BR. The C locale
  // gives en and US without looking at LANG. In zh_CN.GB2312 the region ends at the dot, so the GB
  // of the charset is not taken for it.
  const Case cases[] = {
      {"en_GB.UTF-8", "de_DE.UTF-8", "en", "GB"},
      {std::nullopt, "de_AT@euro", "de", "AT"},
      {"", "pt_BR", "pt", "BR"},
      {"fr", std::nullopt, "fr", "US"},
      {"C.UTF-8", "es_ES", "en", "US"},
      {std::nullopt, std::nullopt, "en", "US"},
      {"zh_CN.GB2312", std::nullopt, "zh", "CN"},
      {"es_419.UTF-8", std::nullopt, "es", "419"},
  };
  // LC_MESSAGES is unset so that a value from the machine running the test cannot decide the rows
  // where LC_ALL is missing.
  EnvGuard messages("LC_MESSAGES", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcAll.value_or("(unset)") + " / " + c.lang.value_or("(unset)"));
    EnvGuard lcAll("LC_ALL", c.lcAll);
    EnvGuard lang("LANG", c.lang);
    EXPECT_EQ(rt::SystemInfo::Language(), c.language);
    EXPECT_EQ(rt::SystemInfo::Region(), c.region);
  }
}

TEST(ServicesTest, DeviceFacts) {
  EXPECT_GT(rt::SystemInfo::TotalMemoryMB(), 64);
  EXPECT_FALSE(rt::SystemInfo::DeviceModel().empty());
  EnvGuard offline("CORVALE_OFFLINE", std::string("1"));
  EXPECT_FALSE(rt::SystemInfo::IsNetworkReachable());
}

TEST(ServicesTest, OpenUrlPassesTheLinkAsOneArgumentAndRefusesOtherSchemes) {
  rt::SetLogToStderr(false);
  TempDir dir;
  fs::path out = dir / "args.txt";
  EnvGuard argsOut("CORVALE_ARGS_OUT", out.string());
  rt::SystemInfo::SetUrlOpener(CORVALE_PRINT_ARGS_BIN);

  // An allowed scheme is not enough: a link without a host, or with a space or a newline in it, is
  // refused as well. "-h" could be read as an option by the opener.
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "-h", "", "https://", "https://a b",
                          "http://a\nb", "intent://x"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(rt::SystemInfo::OpenUrl(url));
  }
  // The link is full of characters a shell would act on, so it arrives unchanged only if no shell
  // takes part in starting the opener.
  const std::string url = "https://example.com/a?b=1&c=$(touch%20x);d|e'f\"g";
  ASSERT_TRUE(rt::SystemInfo::OpenUrl(url));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a real child process
  EXPECT_EQ(ReadFile(out), url + "\n");
  EXPECT_TRUE(rt::SystemInfo::OpenUrl("mailto:help@example.com"));
  EXPECT_TRUE(rt::SystemInfo::OpenUrl("market://details?id=corvale"));
  sandbox::RestoreUrlOpener();
}

}  // namespace
