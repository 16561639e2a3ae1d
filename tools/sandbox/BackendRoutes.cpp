// The game backend's routes ("/api/"): charge creation and the web checkout's commit, in plain,
// JSON or sealed bodies.

#include <httplib.h>

#include "tools/sandbox/RequestReading.h"
#include "tools/sandbox/RouteParts.h"
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/WireCodec.h"

namespace Korvane::Sandbox {

// Checks run in a fixed order, and the first failure is the whole answer: sealed body, reading
// problem, signature, timestamp, headers. Only then is the route looked at, so an unsigned request
// for an unknown route hears about its signature.
void SandboxServer::Backend(const httplib::Request& req, httplib::Response& res) {
  const std::string api = req.matches[1];
  Incoming in;
  ReadBackend(req, secrets_.authKey, secrets_.messageEncryptKey, in);
  // Answered before gz_compress is read, so this refusal goes out as plain JSON whatever the
  // request asked for.
  if (in.envelopeForged)
    return SendJson(res, BackendEnvelope(kSignError, "signature of the sealed body does not match"));
  const bool zip = Param(in, "gz_compress").value_or("") == "1";
  // Every later answer goes through here, so errors are packed the same way as successes when
  // gz_compress is exactly 1.
  auto reply = [&](const json& body) {
    if (zip) {
      res.set_content(WireCodec::ZipAnswer(JsonText(body)), "text/plain");
    } else {
      SendJson(res, body);
    }
  };
  if (!in.problem.empty()) return reply(BackendEnvelope(kCommonError, in.problem));

  if (!in.signature || in.signature->empty()) return reply(BackendEnvelope(kSignError, "missing parameter: signature"));
  // The signature is recomputed from the parameters as read and also depends on whether the
  // request was a GET, so the same parameters cannot simply be moved to another method.
  if (!SameText(*in.signature, WireCodec::BackendSignature(in.params, req.method == "GET", secrets_.authKey)))
    return reply(BackendEnvelope(kSignError, "signature does not match"));
  auto timestamp = Param(in, "timestamp");
  if (!timestamp) return reply(BackendEnvelope(kCommonError, "missing parameter: timestamp"));
  if (!IsInteger(*timestamp)) return reply(BackendEnvelope(kCommonError, "timestamp must be an integer"));
  // Ties the sealed body to the request around it: a body sealed with one timestamp is refused
  // under another.
  if (in.sealed && *timestamp != in.sealedTimestamp)
    return reply(BackendEnvelope(kSignError, "the sealed body's timestamp differs from the request's"));
  // An empty header counts as missing, since get_header_value gives an empty string for both.
  for (const char* header : {"UnityVer", "AppVer", "AppPlatform"})
    if (req.get_header_value(header).empty())
      return reply(BackendEnvelope(kCommonError, std::string("missing header: ") + header));
  // Counts only sealed requests that passed all the checks above.
  if (in.sealed) ++sealedOpened_;

  // Routes are compared exactly, and this one ends in a slash: charge/create without it falls
  // through to the last answer.
  if (api == "charge/create/") {
    auto name = Param(in, "name");
    auto chargeId = Param(in, "charge_id");
    if (!name) return reply(BackendEnvelope(kCommonError, "missing parameter: name"));
    if (!chargeId) return reply(BackendEnvelope(kCommonError, "missing parameter: charge_id"));
    if (*name != "paypal" && *name != "cash_app")
      return reply(BackendEnvelope(kCommonError, "channel not supported by the sandbox: " + Clip(*name)));
    long long id = 0;
    // A charge_id that is no integer leaves pack null, so it gets the same answer as a number no
    // pack has.
    const Pack* pack = IsInteger(*chargeId, &id) ? PackById(static_cast<int>(id)) : nullptr;
    if (!pack) return reply(BackendEnvelope(kCommonError, "unknown pack: " + Clip(*chargeId)));
    Order o;
    o.order_no = OrderNoFor(*name + "_");
    o.kind = "backend";
    o.channel = *name;
    o.charge_id = pack->id;
    // The price comes from the pack, not from the request, so a client cannot choose what it pays.
    o.amount = pack->amount;
    o.step = "webview";
    // The token goes into the page address as t; CheckoutPage and CheckoutAction refuse the order
    // without it.
    o.page_token = WireCodec::RandomText(32, true);
    o.created_at = o.updated_at = OrderStore::NowMs();
    if (store_.Add(o) != OrderStore::Insert::Added)
      return reply(BackendEnvelope(kCommonError, "the order could not be stored"));
    json body = BackendEnvelope(kSucc, "");
    body["data"] = json{{"step", o.step},
                        {"charge_id", o.charge_id},
                        {"order_id", o.order_no},
                        {"url", root() + "/checkout/" + BrandOf(o.channel) + "/" + o.order_no + "?t=" + o.page_token},
                        {"monitor", json{{"sub_string", EndFragments(o.order_no)}}}};
    return reply(body);
  }

  if (api == "charge/webview/commit") {
    auto orderId = Param(in, "order_id");
    if (!orderId || orderId->empty()) return reply(BackendEnvelope(kCommonError, "missing parameter: order_id"));
    // Runs before the lookup so that the status reported below already reflects any expiry.
    ExpireUnpaid();
    auto order = IsOrderNo(*orderId) ? store_.Find(*orderId) : std::nullopt;
    if (!order || order->kind != "backend")
      return reply(BackendEnvelope(kCommonError, "unknown order: " + Clip(*orderId)));
    // Noted whether or not the order is paid; committing does not make it paid.
    store_.Note(order->order_no, "committed from the web checkout", /*setCommitted=*/true);
    const Pack* pack = PackById(order->charge_id);
    // An unpaid order still gets the success envelope. The difference shows in step, which is
    // complete or webview, and in the error text.
    const bool paid = order->status == kPaySuccess;
    json body = BackendEnvelope(kSucc, "");
    body["data"] =
        json{{"step", paid ? "complete" : "webview"},
             {"charge_id", order->charge_id},
             {"status", order->status},
             {"order_id", order->order_no},
             {"balance", json{{"money", 0.0}, {"chips", 0}, {"bonus", 0.0}}},
             {"user_id", order->user_id},
             {"id", order->charge_id},
             {"error", paid ? "" : "the order is not paid"},
             {"error_handle", 0},
             {"charge_amount", json{{"money", order->amount}, {"chips", pack ? pack->coins : 0}, {"bonus", 0.0}}},
             {"channel", order->channel},
             {"net_amount", MoneyText(order->amount)},
             {"adjust", json{{"amount", 0.0}, {"is_push", 0}}}};
    return reply(body);
  }

  reply(BackendEnvelope(kCommonError, "not supported by the sandbox: " + Clip(api)));
}

}  // namespace Korvane::Sandbox
