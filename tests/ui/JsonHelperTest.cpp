#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/JsonHelper.h"

using Korvane::Utils::JsonHelper;

namespace {

struct PackRecord {
  std::string order_no;
  int posision = 0;
  double amonut = 0;
  std::vector<std::string> extra_items;
  bool operator==(const PackRecord&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PackRecord, order_no, posision, amonut, extra_items)

TEST(JsonHelperTest, RecordRoundTripsByExactMemberName) {
  PackRecord r{"KC-0001", 3, 4.99, {"coins", "x2"}};
  std::string text = JsonHelper::ToJson(r);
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
  EXPECT_NO_THROW(text = JsonHelper::ToJson(r));
  auto back = JsonHelper::ToObject<PackRecord>(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(back->order_no.substr(0, 2), "Zo");
  EXPECT_EQ(back->posision, 1);
}

TEST(JsonHelperTest, PlainValuesToo) {
  EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(JsonHelper::ToObject<std::vector<int>>("[3, 4]"), (std::vector<int>{3, 4}));
  EXPECT_EQ(JsonHelper::ToJson(std::string("a\"b")), R"("a\"b")");
}

}  // namespace
