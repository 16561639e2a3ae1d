/*
 * Checks how answer texts become typed records and which values those records derive.
 * ResponseParser picks a parser by request path and returns a base Response pointer, while
 * Response::ToObject reads straight into a known type. In the failures tried here both give a
 * record with code 100000 and an error text instead of an exception. The remaining tests fill
 * records by hand or from JSON to pin fallbacks, optional members and number conversion. The
 * parser table and the server clock are static, so what one test sets there stays for the next.
 */
#include <gtest/gtest.h>

#include "net/Balance.h"
#include "net/ChargeChannelPayCResponse.h"
#include "net/ChargeCreateCreditResponse.h"
#include "net/ChargeCreateResponse.h"
#include "net/ChargeMallResponse.h"
#include "net/ChargeWebviewCommitResponse.h"
#include "net/CraeteOrderPayCResponse.h"
#include "net/HTTPHelper.h"
#include "net/QueryOrderPayCResponse.h"
#include "net/ResponseParser.h"
#include "net/ServerTimeTool.h"

namespace {

using NetWork::Response;
using NetWork::ResponseParser;

TEST(ResponseParser, UnregisteredPathGivesSerializeFail) {
  // The text itself is valid with code 0, so the failure comes only from the path having no
  // parser.
  auto r = ResponseParser::ToObjectEx("nobody/listens", R"({"code":0})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code, 100000);
  EXPECT_EQ(r->error, "[nobody/listens]: error=未注册解析器");
}

TEST(ResponseParser, RegisteredParsersReadTheirRecord) {
  // The default parsers have to be registered before the lookups below can find these paths.
  ResponseParser::RegisterDefaults();
  auto r = ResponseParser::ToObject(
      "charge/create/",
      R"({"code":0,"time":12,"data":{"step":"open_url","charge_id":3,"order_id":"o-9","url":"https://pay","monitor":{"sub_string":["done"]}}})");
  // The lookup returns the base type, so the cast proves that the path selected the right record
  // and not just a generic Response.
  auto cc = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(r);
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->code, 0);
  EXPECT_EQ(cc->TimeSpan(), 12);
  EXPECT_EQ(cc->data.order_id, "o-9");
  EXPECT_EQ(cc->data.monitor.sub_string, std::vector<std::string>{"done"});
  // A member missing from the JSON leaves its optional empty instead of turning into zero.
  EXPECT_FALSE(cc->data.risk_charge_end_time);

  auto w = std::dynamic_pointer_cast<NetWork::ChargeWebviewCommitResponse>(ResponseParser::ToObject(
      "charge/webview/commit", R"({"code":0,"data":{"status":3,"balance":{"money":1.5,"chips":7,"bonus":2}}})"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->data.status, 3);
  // Cash adds money and bonus, 1.5 + 2 = 3.5, while Diamond reads chips.
  EXPECT_DOUBLE_EQ(w->data.balance.Cash(), 3.5);
  EXPECT_EQ(w->data.balance.Diamond(), 7);
}

TEST(ResponseParser, ThrowingParserNamesPathMessageAndText) {
  // The exception must be caught inside ToObjectEx. Its message is joined with the path and the
  // raw text, so the error alone shows what failed to parse.
  ResponseParser::Register("test/throws", [](const std::string&, const std::string&) -> std::shared_ptr<Response> {
    throw std::runtime_error("boom");
  });
  auto r = ResponseParser::ToObjectEx("test/throws", "{}");
  EXPECT_EQ(r->code, 100000);
  EXPECT_EQ(r->error, "[test/throws]: error=boom, json={}");
}

TEST(Response, ReadingBadTextGivesAFailedRecordNotAnException) {
  // The cases are a wrong type in the envelope, a wrong type inside data, a truncated text, an
  // array as root and no JSON at all. In the second the code 0 is valid, yet the failure code must
  // replace it.
  const char* bad[] = {R"({"code":"zero"})", R"({"code":0,"data":{"charge_id":"x"}})", R"({"code":0,"data":)", "[]",
                       "not json"};
  for (const char* text : bad) {
    auto r = Response::ToObject<NetWork::ChargeCreateResponse>(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 100000) << text;
    EXPECT_FALSE(r->error.empty()) << text;
  }
}

TEST(Response, ARecordWithBytesThatAreNotUtf8WritesBackInsteadOfThrowing) {
  // The reader's own message quotes the bad bytes; text members may carry them too.
  const std::string broken = "{\"code\":0,\"message\":\"caf\xff\xfe\"";
  auto failed = Response::ToObject<NetWork::ChargeCreateResponse>(broken);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, 100000);
  std::string text;
  // nlohmann's dump throws on invalid UTF-8 by default, so writing a record has to replace such
  // bytes to get through.
  EXPECT_NO_THROW(text = failed->ToJson());
  EXPECT_EQ(Response::ToObject<Response>(text)->code, 100000) << text;

  NetWork::CraeteOrderPayCResponse order;
  // A lone 0xE9 begins a three-byte UTF-8 sequence that never continues, so it is written as one
  // replacement character, the bytes EF BF BD.
  order.message = "caf\xe9";
  // extra_params is optional and must be created before it is dereferenced to add a key.
  order.data.extra_params.emplace();
  (*order.data.extra_params)["note"] = std::string("\xff");
  EXPECT_NO_THROW(text = order.ToJson());
  EXPECT_NE(text.find("caf\xef\xbf\xbd"), std::string::npos) << text;  // U+FFFD
  EXPECT_NO_THROW(order.data.GetExtraParamJson());
}

TEST(Response, EnvelopeMembersAndDerivedValues) {
  auto r = Response::ToObject<Response>(
      R"({"code":1000,"message":"m","error":"","errors":["a"],"tag":{"k":[1,2]},"popup_notice":{"id":4,"title":"t"},"notification":[{"name":"n"}]})");
  EXPECT_EQ(r->code, 1000);
  EXPECT_EQ(r->TimeSpan(), 0);
  // Error() stays empty although the code is not 0 and both message and errors have content, so it
  // does not borrow from them.
  EXPECT_EQ(r->Error(), "");
  EXPECT_TRUE(r->HasPopupNotice());
  EXPECT_EQ(r->popup_notice->title, "t");
  EXPECT_EQ(r->notification.at(0).name, "n");
  EXPECT_EQ(r->tag.at("k"), nlohmann::json::array({1, 2}));
  auto back = nlohmann::json::parse(r->ToJson());
  EXPECT_EQ(back["code"], 1000);
  // TimeSpan() reads a missing time as 0, but writing the record back must not invent the member.
  EXPECT_FALSE(back.contains("time"));
}

// Being in risk takes both the risk_control step and an end time after the server time of 1000:
// 2000 counts, while 999 or no end time does not. IsRiskStep looks at the step without needing the
// end time.
TEST(ResponseRecords, RiskWindowNeedsAnEndTimeInTheFuture) {
  NetWork::ServerTimeTool::serverTimeSpanSeconds = 1000;
  NetWork::ServerTimeTool::realtimeSinceStartup = NetWork::ServerTimeTool::Now();
  NetWork::ChargeCreateResponse::Data d;
  d.step = "risk_control";
  EXPECT_TRUE(d.IsRiskStep());
  EXPECT_FALSE(d.IsInRisk());
  d.risk_charge_end_time = 2000;
  EXPECT_TRUE(d.IsInRisk());
  d.risk_charge_end_time = 999;
  EXPECT_FALSE(d.IsInRisk());

  NetWork::CraeteOrderPayCResponse::Data o;
  o.step = "risk_control";
  o.risk_charge_end_time = 2000;
  EXPECT_TRUE(o.IsInRisk());
  // This flag overrides the step and the end time, which would otherwise still count as in risk.
  o.except_risk_control = true;
  EXPECT_FALSE(o.IsInRisk());
  o.step = "risk_user";
  EXPECT_TRUE(o.IsRiskUser());
}

TEST(ResponseRecords, CreditCardAnswerNamesItsChannelAndErrors) {
  NetWork::ChargeCreateCreditResponse::Data d;
  d.order_id = "stripe_us_123";
  // The name is what precedes the last underscore; cutting at the first would give only "stripe".
  EXPECT_EQ(d.ChannelName(), "stripe_us");
  d.order_id = "_123";
  // ChannelName() remembers its result, so the cache has to be cleared by hand after order_id
  // changes, or the old name could come back.
  d.channelNameCache.clear();
  EXPECT_EQ(d.ChannelName(), "");
  d._channel = "adyen";
  EXPECT_EQ(d.ChannelName(), "adyen");

  EXPECT_EQ(d.ErrorEx(), "");
  d.error = "declined";
  d.error_code = 400;
  EXPECT_TRUE(d.Failed());
  // With code 400 the caller gets the generic "Fail" and not the server's text; with 402 the text
  // passes through unchanged.
  EXPECT_EQ(d.ErrorEx(), "Fail");
  d.error_code = 402;
  EXPECT_EQ(d.ErrorEx(), "declined");
  EXPECT_EQ(d.ErrorCode(), 402);

  d.step = "wait_form";
  // The step alone is not enough: without at least one field there is no form to wait for.
  EXPECT_FALSE(d.WaitForm());
  d.fields.push_back({"card", "text", "Card", ""});
  EXPECT_TRUE(d.WaitForm());
}

TEST(ResponseRecords, QueryTipsFallBackToTheErrorMessage) {
  NetWork::QueryOrderPayCResponse::Data d;
  d.error_msg = "e";
  EXPECT_EQ(d.TipsMsg(), "e");
  d.tips_msg = "t";
  EXPECT_EQ(d.TipsMsg(), "t");
}

TEST(ResponseRecords, ChannelListAndExtraParameters) {
  auto r = Response::ToObject<NetWork::ChargeChannelPayCResponse>(
      R"({"code":0,"data":{"white_list":["a"],"channel_list":{"paypal":["x"],"cash_app":[]}}})");
  auto channels = r->ToChargeChannels();
  ASSERT_EQ(channels.size(), 2u);
  // Channels come out sorted by name, not in the order of the JSON, where paypal stands first.
  EXPECT_EQ(channels[0].name, "cash_app");
  EXPECT_EQ(channels[1].name, "paypal");
  // The list under a channel does not supply its method, which stays empty even though paypal has
  // an entry.
  EXPECT_EQ(channels[1].method, "");

  NetWork::CraeteOrderPayCResponse::Data d;
  // The first call adds the missing default keys to the record as it builds the text. A second
  // call finds them present and returns an empty string, so a caller must keep the first result.
  auto j = nlohmann::json::parse(d.GetExtraParamJson());
  EXPECT_EQ(j["platform"], "Android");
  EXPECT_EQ(j["mobile_uid"], 0);
  EXPECT_EQ(j["client_ips"], 0);
  // The key is spelled this way in the output, so correcting it would change what is sent.
  EXPECT_TRUE(j.contains("app_vesion"));
  EXPECT_EQ(d.GetExtraParamJson(), "") << "the keys are already present";
}

TEST(Commodity, RewardsReadTheExtraItems) {
  NetWork::ChargeMallResponse::Commodity c;
  EXPECT_EQ(c.RewardCash(), 0);
  EXPECT_EQ(c.RewardDiamond(), 0);
  EXPECT_EQ(c.PackId(), 0);
  EXPECT_FALSE(c.IsFirstBuy());
  c.first_buy = 0;
  EXPECT_FALSE(c.IsFirstBuy());
  c.first_buy = 1;
  EXPECT_TRUE(c.IsFirstBuy());
  // Item "2" is the diamond reward. Fractions are cut off and not rounded, so pack_id 3.9 gives 3,
  // and the cash reward, having no entry here, reads as 0.
  c.extra_items = std::map<std::string, double>{{"2", 500}, {"pack_id", 3.9}, {"card_number", 2.2}};
  EXPECT_EQ(c.RewardDiamond(), 500);
  EXPECT_EQ(c.PackId(), 3);
  EXPECT_EQ(c.CardNum(), 2);
  EXPECT_EQ(c.RewardCash(), 0);
  auto mall = Response::ToObject<NetWork::ChargeMallResponse>(
      R"({"code":0,"data":{"list":[{"id":2,"amount":4.99,"posision":1000,"productId":"p2","extra_recommend":1}]}})");
  ASSERT_EQ(mall->data.list.size(), 1u);
  EXPECT_EQ(mall->data.list[0].posision, 1000);
  EXPECT_TRUE(mall->data.list[0].UseChannelRecommend());
  EXPECT_FALSE(mall->data.list[0].extra_items);

  // Converting a double outside the range of int is undefined in C++, so the range has to be
  // checked before the cast. The second item sits on the edge: -2147483648.9 and 2147483647.5 fit
  // once the fraction is cut off and must be kept.
  auto odd = Response::ToObject<NetWork::ChargeMallResponse>(
      R"({"code":0,"data":{"list":[{"extra_items":{"pack_id":4444444441.4,"card_number":-1e300}},)"
      R"({"extra_items":{"pack_id":-2147483648.9,"card_number":2147483647.5}}]}})");
  ASSERT_EQ(odd->code, 0) << odd->error;
  ASSERT_EQ(odd->data.list.size(), 2u);
  EXPECT_EQ(odd->data.list[0].PackId(), 0) << "a number beyond int reads as absent";
  EXPECT_EQ(odd->data.list[0].CardNum(), 0);
  EXPECT_EQ(odd->data.list[1].PackId(), -2147483648);
  EXPECT_EQ(odd->data.list[1].CardNum(), 2147483647);
}

TEST(HTTPHelper, ErrorTexts) {
  Platform::HttpResponseData r;
  r.state = Platform::HttpRequestState::TimedOut;
  r.error = "Operation timed out";
  EXPECT_EQ(NetWork::HTTPHelper::ToRequestErrorString(r), "result=TimedOut, error=Operation timed out\n");
  // An empty error is replaced by "No Exception", and that form has no trailing newline, unlike
  // the one carrying a real error text.
  r.error.clear();
  r.state = Platform::HttpRequestState::Aborted;
  EXPECT_EQ(NetWork::HTTPHelper::ToRequestErrorString(r), "result=Aborted, error=No Exception");
  r.statusCode = 500;
  r.statusMessage = "Internal Server Error";
  r.body = "oops";
  // The HTTP error text is built from status and body only; the Aborted state left in the record
  // does not appear in it.
  EXPECT_EQ(NetWork::HTTPHelper::ToHTTPResponseErrorString(r),
            "Request Successfully, but server error. Status Code: 500-Internal Server Error, Text: oops");
}

TEST(HttpRespCode, ActivityEndCodes) {
  EXPECT_TRUE(NetWork::HttpRespCode::IsActivityEndCode(1140));
  EXPECT_TRUE(NetWork::HttpRespCode::IsActivityEndCode(1145));
  // 1141 lies between the two accepted codes, so the check cannot be widened to a range.
  EXPECT_FALSE(NetWork::HttpRespCode::IsActivityEndCode(1141));
}

}  // namespace
