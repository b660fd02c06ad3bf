// The hand-written list reply against the text nlohmann writes for the same values.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameApi.h"
#include "ReplyJson.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// Appends after existing text, so a match also shows that AppendJsonString adds to the string and
// leaves what was already there alone.
std::string Quoted(std::string_view text) {
  std::string out = "prefix ";
  AppendJsonString(out, text);
  return out;
}

TEST(ReplyJsonTest, StringsAreEscapedAsTheLibraryDoes) {
  std::vector<std::string> texts = {"",
                                    "plain",
                                    R"({"width":24,"bricks":[{"x":1}]})",
                                    "back\\slash/slash",
                                    "tab\tline\nfeed\fcr\rbell\a\x7f",
                                    std::string("nul\0byte", 8),
                                    "Schaf \xc3\xa4 \xe7\xbe\x8a \xf0\x9f\x90\x91"};
  // Each ASCII code from 0 to 127 is tried with an "x" behind it, so an escape that swallowed or
  // ran into the next character would show as a difference.
  for (int c = 0; c < 128; ++c) texts.push_back(std::string(1, static_cast<char>(c)) + "x");
  for (const std::string& t : texts) EXPECT_EQ(Quoted(t), "prefix " + Json(t).dump()) << Json(t).dump();
  // Not UTF-8: the same refusal as the library's.
  EXPECT_THROW(Quoted("bad \xff byte"), nlohmann::json::type_error);
  // \xe7\xbe are the first two bytes of the three-byte character \xe7\xbe\x8a in the list above,
  // so this text breaks off in mid-character.
  EXPECT_THROW(Quoted("cut \xe7\xbe"), nlohmann::json::type_error);
}

TEST(ReplyJsonTest, TheListReplyIsTheLibrarysText) {
  LevelRecord a;
  a.id = 7;
  // 1LL << 40 is 1099511627776, which a 32-bit integer cannot hold, so a narrowed player id would
  // change the text.
  a.playerId = 1LL << 40;
  a.playerName = "Player \"7\"";
  a.content = R"({"width":24,"height":24,"bricks":[],"hints":[{"x":1,"y":2,"d":-3}]})";
  a.likeCount = 3;
  a.challengeCount = 12;
  a.winCount = 11;
  a.createdAtMs = 1766635710123;
  a.approved = true;
  LevelRecord b = a;
  b.id = 2147483647;
  b.playerName = "";
  b.content = "line\nbreak \xc3\xa4";
  b.likeCount = -1;
  b.approved = false;
  b.deleted = true;
  // No, one and two records cover the empty array, an array without a separator and one with a
  // single comma between records.
  for (const auto& levels : {std::vector<LevelRecord>{}, {a}, {a, b}}) {
    Json data = Json::array();
    for (const LevelRecord& r : levels)
      data.push_back({{"_id", r.id},
                      {"playerId", r.playerId},
                      {"playerName", r.playerName},
                      {"content", r.content},
                      {"likeCount", r.likeCount},
                      {"challengeCount", r.challengeCount},
                      {"winCount", r.winCount},
                      {"createdAt", IsoTime(r.createdAtMs)},
                      {"deleted", r.deleted},
                      {"approved", r.approved}});
    // ordered_json keeps keys in insertion order and dump() adds no white space, so the comparison
    // also fixes the key order and the compact form.
    const Json reply = {{"errno", 0}, {"errmsg", ""}, {"data", data}};
    EXPECT_EQ(LevelListReply(levels), reply.dump());
  }
}

}  // namespace
}  // namespace server
