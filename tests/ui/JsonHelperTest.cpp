/*
 * Checks the conversion between C++ values and JSON text, with most of the weight on input that
 * must be refused. ToObject returns an empty optional and logs an error instead of throwing, and
 * ToJson copes with text that is not UTF-8. Two record types show the two mappings: one requires
 * all its members, while the other accepts nulls and checks number ranges.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/JsonRecord.h"
#include "ui/JsonHelper.h"

using Korvane::Utils::JsonHelper;

namespace {

// The member names are the JSON keys, spelling included, so renaming one changes the text that is
// written and read.
struct PackRecord {
  std::string order_no;
  int posision = 0;
  double amonut = 0;
  std::vector<std::string> extra_items;
  bool operator==(const PackRecord&) const = default;
};
// This macro makes each listed member required, which is why the case without posision fails.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PackRecord, order_no, posision, amonut, extra_items)

// A record mapped the way the game's wire records are.
struct OrderRecord {
  std::string order_no;
  // A null in the text leaves this default standing, so -1 comes back for a status that was not
  // given.
  int32_t status = -1;
  int64_t user_id = 0;
  std::optional<int32_t> first_buy;
};
KORVANE_JSON_RECORD(OrderRecord, order_no, status, user_id, first_buy)

TEST(JsonHelperTest, RecordRoundTripsByExactMemberName) {
  PackRecord r{"KC-0001", 3, 4.99, {"coins", "x2"}};
  std::string text = JsonHelper::ToJson(r);
  // The keys come out in alphabetical order, not in declaration order, because the library keeps
  // objects in a sorted map.
  EXPECT_EQ(text, R"({"amonut":4.99,"extra_items":["coins","x2"],"order_no":"KC-0001","posision":3})");
  auto back = JsonHelper::ToObject<PackRecord>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, r);
}

TEST(JsonHelperTest, BadTextGivesNoneWithAnErrorLine) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut short", R"({"order_no":"KC-0001","posision":)"},
      {"not JSON", "<html>502 Bad Gateway</html>"},
      {"missing member", R"({"order_no":"KC-0001","amonut":1,"extra_items":[]})"},
      {"wrong type", R"({"order_no":7,"posision":3,"amonut":1,"extra_items":[]})"},
      {"an array", "[1,2]"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so an error line from an earlier case cannot satisfy this one.
    Engine::LogCapture log;
    std::optional<PackRecord> r;
    EXPECT_NO_THROW(r = JsonHelper::ToObject<PackRecord>(c.text)) << c.what;
    EXPECT_FALSE(r.has_value()) << c.what;
    EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Error, "JsonHelper")) << c.what << "\n" << log.Joined();
  }
}

TEST(JsonHelperTest, TextThatIsNotUtf8IsWrittenNotThrown) {
  // A name cut in the middle of a multi-byte letter must not take the caller down.
  PackRecord r{std::string("Zo\xc3", 3), 1, 0, {}};
  std::string text;
  // The library's default dump throws on invalid UTF-8, so the helper has to handle such text
  // itself.
  EXPECT_NO_THROW(text = JsonHelper::ToJson(r));
  auto back = JsonHelper::ToObject<PackRecord>(text);
  ASSERT_TRUE(back.has_value()) << text;
  // Compares just the two intact letters, leaving open what stands in for the cut byte.
  EXPECT_EQ(back->order_no.substr(0, 2), "Zo");
  EXPECT_EQ(back->posision, 1);
}

TEST(JsonHelperTest, PlainValuesToo) {
  EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(JsonHelper::ToObject<std::vector<int>>("[3, 4]"), (std::vector<int>{3, 4}));
  EXPECT_EQ(JsonHelper::ToJson(std::string("a\"b")), R"("a\"b")");
}

TEST(JsonHelperTest, OutsideTextIsReadSafely) {
  // 100,000 nested arrays: a reader that recursed once per level could run out of stack, so such
  // depth has to be refused.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  struct Case {
    const char* what;
    std::string text;
    // When this is false, the two expected numbers below it are not looked at.
    bool read;
    int32_t status;
    int64_t user_id;
  };
  // The numbers sit on the edges of the types: 2147483647 fits int32_t and 2147483648 does not. A
  // float is accepted when it is whole and in range, so 1.0 passes while 0.5 and 1e19 fail.
  const Case cases[] = {
      {"nulls read as absent", R"({"order_no":null,"status":null,"user_id":null,"first_buy":null})", true, -1, 0},
      {"whole numbers that fit", R"({"status":2147483647,"user_id":-9223372036854775808,"first_buy":1.0})", true,
       2147483647, INT64_MIN},
      {"float beyond int", R"({"status":4444444441.4})", false, 0, 0},
      {"integer beyond int", R"({"status":2147483648})", false, 0, 0},
      {"integer beyond long", R"({"user_id":9223372036854775808})", false, 0, 0},
      {"float beyond long", R"({"user_id":1e19})", false, 0, 0},
      {"fraction", R"({"status":0.5})", false, 0, 0},
      {"optional beyond int", R"({"first_buy":-2147483649})", false, 0, 0},
      {"not a number", R"({"status":"3"})", false, 0, 0},
      {"nested too deep", R"({"order_no":"x","extra":)" + deep + "}", false, 0, 0},
  };
  for (const auto& c : cases) {
    Engine::LogCapture log;
    std::optional<OrderRecord> r;
    EXPECT_NO_THROW(r = JsonHelper::ToObject<OrderRecord>(c.text)) << c.what;
    // Stops the test on a mismatch, since the lines below dereference the optional.
    ASSERT_EQ(r.has_value(), c.read) << c.what << "\n" << log.Joined();
    if (c.read) {
      EXPECT_EQ(r->status, c.status) << c.what;
      EXPECT_EQ(r->user_id, c.user_id) << c.what;
    } else {
      EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Error, "JsonHelper")) << c.what;
    }
  }
  auto back = JsonHelper::ToObject<OrderRecord>(JsonHelper::ToJson(OrderRecord{"x", 3, -4, 1}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 3);
  EXPECT_EQ(back->user_id, -4);
  EXPECT_EQ(back->first_buy, 1);
  // A bare number gets the same range check as a record member.
  EXPECT_EQ(JsonHelper::ToObject<int>("4444444441.4"), std::nullopt);
  EXPECT_EQ(JsonHelper::ToObject<int>("-7"), -7);
  EXPECT_EQ(JsonHelper::ToObject<std::vector<int>>(deep), std::nullopt);
}

}  // namespace
