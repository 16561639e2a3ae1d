// The hosted checkout pages' routes ("/checkout/"): the page of an order, its Pay and Cancel
// presses, and the two end pages.

#include <httplib.h>

#include "tools/sandbox/CheckoutPages.h"
#include "tools/sandbox/RequestReading.h"
#include "tools/sandbox/RouteParts.h"
#include "tools/sandbox/SandboxServer.h"

namespace Korvane::Sandbox {

namespace {
// Every HTML answer here goes through this function so that none lacks the headers below;
// redirects carry no page and bypass it.
void SendPage(httplib::Response& res, const std::string& html, int status = 200) {
  res.status = status;
  // A checkout page is never served from a cache: its state changes with every press.
  res.set_header("Cache-Control", "no-store");
  // The game's web page (same origin) shows them in a frame; no other site may.
  res.set_header("X-Frame-Options", "SAMEORIGIN");
  res.set_header("Content-Security-Policy", "frame-ancestors 'self'");
  // The page address holds the order's token in t, and this keeps the browser from passing that
  // address on as the referrer.
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_content(html, "text/html; charset=utf-8");
}
}  // namespace

void SandboxServer::CheckoutPage(const httplib::Request& req, httplib::Response& res) {
  const std::string brand = req.matches[1];
  const std::string orderNo = req.matches[2];
  ExpireUnpaid();
  auto order = store_.Find(orderNo);
  // An unknown order, a brand that does not fit its channel and a wrong token all get the same
  // page, so the answer does not tell which one failed.
  if (!order || BrandOf(order->channel) != brand || !SameText(req.get_param_value("t"), order->page_token))
    return SendPage(
        res, CheckoutPages::Problem("This checkout link is not valid", "Start the purchase again in the game."), 404);
  // Only a fresh order moves to kPaying; reloading a paid or cancelled one leaves its status
  // alone. The local order is updated by hand so that the page shows the new state.
  if (order->status == kCreat &&
      store_.Transition(orderNo, OrderStore::Mask({kCreat}), kPaying, "checkout page opened"))
    order->status = kPaying;
  CheckoutView v;
  v.brand = brand;
  v.orderNo = orderNo;
  v.token = order->page_token;
  v.pack = PackLabel(order->amount);
  v.price = PriceText(order->amount, order->currency);
  v.status = order->status;
  v.inBrowser = req.get_param_value("b") == "1";
  SendPage(res, CheckoutPages::Checkout(v));
}

void SandboxServer::CheckoutAction(const httplib::Request& req, httplib::Response& res) {
  const std::string orderNo = req.matches[1];
  const std::string action = req.matches[2];
  ExpireUnpaid();
  auto order = store_.Find(orderNo);
  if (!order || !SameText(req.get_param_value("t"), order->page_token))
    return SendPage(
        res, CheckoutPages::Problem("This checkout link is not valid", "Start the purchase again in the game."), 403);
  // kCreat is included so that a press counts even if the order was never marked as paying.
  const unsigned open = OrderStore::Mask({kCreat, kPaying});
  const std::string browser = req.get_param_value("b") == "1" ? "?b=1" : "";
  if (action == "pay") {
    // The second test makes a repeated Pay harmless: the transition fails on a paid order, yet the
    // player reaches the same end page. Status 303 makes the browser fetch that page with GET, so
    // reloading it does not send the press again.
    if (store_.Transition(orderNo, open, kPaySuccess, "paid on the checkout page") || order->status == kPaySuccess)
      return res.set_redirect("/checkout/return/" + orderNo + browser, 303);
    return SendPage(res, CheckoutPages::Problem("This checkout has ended", "The order can no longer be paid."), 409);
  }
  // Any action other than pay is handled as a cancel. An order that is neither open nor cancelled
  // goes on to the return page.
  if (store_.Transition(orderNo, open, kPayCancel, "cancelled on the checkout page") || order->status == kPayCancel)
    return res.set_redirect("/checkout/cancel/" + orderNo + browser, 303);
  // A paid order stays paid; its end page says so.
  res.set_redirect("/checkout/return/" + orderNo + browser, 303);
}

void SandboxServer::EndPage(const httplib::Request& req, httplib::Response& res) {
  const std::string which = req.matches[1];
  const std::string orderNo = req.matches[2];
  auto order = store_.Find(orderNo);
  if (!order) return SendPage(res, CheckoutPages::Problem("Unknown order", "There is no such order."), 404);
  const bool inBrowser = req.get_param_value("b") == "1";
  // A paid order opened through the cancel address gets the return page instead, so it is not
  // shown as cancelled.
  if (which == "cancel" && order->status != kPaySuccess)
    return SendPage(res, CheckoutPages::Cancelled(orderNo, inBrowser));
  SendPage(res, CheckoutPages::Return(orderNo, PackLabel(order->amount), PriceText(order->amount, order->currency),
                                      order->status, inBrowser));
}

}  // namespace Korvane::Sandbox
