/*
 * Builds the HTML pages of the payment sandbox as plain strings. A public builder puts together
 * the inside of a card from fixed markup and escaped values, then hands it to Page, which adds the
 * head, the theme colours, the sandbox ribbon and the closing note. The checkout page offers pay
 * and cancel forms while an order is open and a link onward once it is not. Nothing is stored or
 * looked up here: the caller passes in the order's status, and the same input gives the same page.
 */
#include "tools/sandbox/CheckoutPages.h"

#include "tools/sandbox/OrderStore.h"

namespace Korvane::Sandbox {

namespace {

// The colours --bg, --accent, --accent-ink and --note are not defined here; Page writes them into
// :root just before this text, so the names have to match on both sides. Everything else is shared
// by all pages.
constexpr const char* kBaseStyle = R"css(
*{box-sizing:border-box}
html,body{margin:0;padding:0}
body{font-family:-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,"DejaVu Sans",sans-serif;
  background:var(--bg);color:#1c1e21;min-height:100vh;display:flex;flex-direction:column;align-items:center;
  -webkit-font-smoothing:antialiased}
.ribbon{width:100%;background:#ffd400;color:#111;font:700 12px/1 "DejaVu Sans Mono",monospace;
  letter-spacing:.14em;text-align:center;padding:9px 8px;border-bottom:3px solid #111;
  background-image:repeating-linear-gradient(135deg,rgba(0,0,0,.07) 0 10px,transparent 10px 20px)}
.card{background:#fff;border-radius:18px;box-shadow:0 10px 34px rgba(16,24,40,.16);width:min(420px,92vw);
  margin:26px 0 14px;padding:26px 24px 20px}
.brand{display:flex;align-items:center;gap:10px;margin-bottom:18px}
.brand .name{font-size:26px;font-weight:800;letter-spacing:-.02em;white-space:nowrap}
.merchant{display:flex;align-items:center;gap:12px;padding:14px;border-radius:12px;background:#f4f6fb;margin-bottom:16px}
.merchant .who{font-weight:700}
.merchant .sub{font-size:13px;color:#5f6b7a}
.rows{border-top:1px solid #e6e9ef;margin:4px 0 18px}
.row{display:flex;justify-content:space-between;padding:12px 2px;border-bottom:1px solid #e6e9ef;font-size:15px}
.row.total{font-weight:800;font-size:19px;border-bottom:none}
.muted{color:#5f6b7a;font-size:13px}
form{margin:0}
button{width:100%;height:50px;border:0;border-radius:25px;font-size:17px;font-weight:700;cursor:pointer;
  font-family:inherit}
button.primary{background:var(--accent);color:var(--accent-ink);box-shadow:0 2px 0 rgba(0,0,0,.12)}
button.primary:active{transform:translateY(1px)}
button.secondary{background:transparent;color:#3d4a5c;margin-top:8px;font-weight:600}
.note{font-size:12px;color:var(--note);text-align:center;margin:6px 0 22px;max-width:420px;padding:0 16px}
.state{text-align:center;padding:8px 0 4px}
.state h1{font-size:23px;margin:14px 0 6px}
.state p{margin:4px 0 12px;color:#4a5565}
.pill{display:inline-block;padding:4px 10px;border-radius:999px;background:#eef1f6;font:600 12px/1.4 monospace;color:#3d4a5c}
table{border-collapse:collapse;width:100%;font-size:14px}
td,th{text-align:left;padding:8px 6px;border-bottom:1px solid #e6e9ef}
code{font-family:"DejaVu Sans Mono",monospace;font-size:13px}
)css";

// The svg delimiter is needed: the markup holds a closing bracket followed by a quote, after
// rotate(8 19 12), which would end a raw string without a delimiter. The icon is hidden from
// screen readers, as are the marks below.
constexpr const char* kCubeIcon =
    R"svg(<svg width="38" height="38" viewBox="0 0 38 38" aria-hidden="true"><rect x="2" y="2" width="34" height="34" rx="9" fill="#2d3c8c"/><rect x="8" y="18" width="10" height="10" rx="2" fill="#ff5d73"/><rect x="20" y="18" width="10" height="10" rx="2" fill="#ffd25c"/><rect x="14" y="7" width="10" height="10" rx="2" fill="#4fd1c5" transform="rotate(8 19 12)"/></svg>)svg";

constexpr const char* kPayPalMark =
    R"svg(<svg width="30" height="34" viewBox="0 0 30 34" aria-hidden="true"><path d="M9 2h10c6 0 9 3 8 8-1 6-5 9-11 9h-4l-2 11H4z" fill="#003087"/><path d="M13 8h8c4 0 6 2 5 6-1 5-4 7-9 7h-3l-2 10H6z" fill="#009cde" opacity=".9"/></svg>)svg";

// The sign is drawn as text, so its exact shape depends on which of the listed fonts the browser
// has.
constexpr const char* kCashMark =
    R"svg(<svg width="40" height="40" viewBox="0 0 40 40" aria-hidden="true"><rect width="40" height="40" rx="11" fill="#00d64f"/><text x="20" y="29" text-anchor="middle" font-size="26" font-weight="800" fill="#fff" font-family="Arial,DejaVu Sans,sans-serif">$</text></svg>)svg";

// Stands on the card verification page, which shows no wallet brand.
constexpr const char* kLockMark =
    R"svg(<svg width="36" height="36" viewBox="0 0 36 36" aria-hidden="true"><rect width="36" height="36" rx="10" fill="#1d2b4f"/><rect x="10" y="16" width="16" height="12" rx="2" fill="#fff"/><path d="M13 16v-3a5 5 0 0 1 10 0v3" stroke="#fff" stroke-width="2.6" fill="none"/></svg>)svg";

// Shown only for a paid order, both on the checkout page and on the return page.
constexpr const char* kCheckMark =
    R"svg(<svg width="72" height="72" viewBox="0 0 72 72" aria-hidden="true"><circle cx="36" cy="36" r="34" fill="#16a34a"/><path d="M21 37l10 10 20-22" stroke="#fff" stroke-width="6" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg";

// Serves the neutral endings: a checkout that has ended, a cancelled payment and a problem page.
// It is grey, not red.
constexpr const char* kCrossMark =
    R"svg(<svg width="72" height="72" viewBox="0 0 72 72" aria-hidden="true"><circle cx="36" cy="36" r="34" fill="#8a94a6"/><path d="M25 25l22 22M47 25L25 47" stroke="#fff" stroke-width="6" stroke-linecap="round"/></svg>)svg";

// The return page uses this instead of the cross when the order is not paid, since the payment may
// still be open.
constexpr const char* kWaitMark =
    R"svg(<svg width="72" height="72" viewBox="0 0 72 72" aria-hidden="true"><circle cx="36" cy="36" r="34" fill="#f59e0b"/><path d="M36 18v20l12 8" stroke="#fff" stroke-width="6" fill="none" stroke-linecap="round"/></svg>)svg";

// Colours are pasted into the style sheet as they stand, so they have to be valid CSS. The
// pointers own nothing and are meant for string literals. Giving three values keeps the default
// note colour; the green page gives a fourth, because grey small print would be hard to read on
// it.
struct Theme {
  const char* bg;
  const char* accent;
  const char* accentInk;
  const char* note = "#6b7785";  // the small print under the card, on the page's background
};

// The frame around every page. `title` is escaped here, so callers pass it raw; `content` is
// finished markup and goes in unchanged, so whoever builds it has to escape the values inside.
std::string Page(const std::string& title, const std::string& pageName, const std::string& state, const Theme& t,
                 const std::string& content) {
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  html += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">";
  html += "<meta name=\"robots\" content=\"noindex\">";
  // The suffix puts the word Sandbox in the browser tab as well: PayPal Checkout · Sandbox.
  html += "<title>" + CheckoutPages::Escape(title) + " · Sandbox</title><style>:root{--bg:";
  html += t.bg;
  html += ";--accent:";
  html += t.accent;
  html += ";--accent-ink:";
  html += t.accentInk;
  html += ";--note:";
  html += t.note;
  html += "}";
  html += kBaseStyle;
  // The state is one of the words from StateName or a fixed word from the caller, which makes it
  // readable from the body tag without parsing the visible text.
  html += "</style></head><body data-page=\"" + pageName + "\" data-state=\"" + state + "\">";
  // Added here rather than by the builders, so no page can be made through this function without
  // the ribbon.
  html += "<div class=\"ribbon\" id=\"sandbox\">SANDBOX &middot; TEST MODE &middot; NO REAL MONEY MOVES</div>";
  html += content;
  html += "<p class=\"note\">Korvane payment sandbox. This page is served from your own machine; nothing is "
          "charged and no card data leaves it.</p>";
  html += "</body></html>\n";
  return html;
}

// The shop's name is fixed and only the line below it varies. `sub` is escaped here and must come
// in raw.
std::string Merchant(const std::string& sub) {
  return "<div class=\"merchant\">" + std::string(kCubeIcon) +
         "<div><div class=\"who\">Korvane Cubes</div><div class=\"sub\">" + CheckoutPages::Escape(sub) +
         "</div></div></div>";
}

// The price is text that is already formatted, so nothing is calculated or rounded. The ids pack,
// order and amount are used again on the return page for the same values.
std::string Rows(const CheckoutView& v) {
  std::string html = "<div class=\"rows\">";
  html += "<div class=\"row\"><span>Item</span><span id=\"pack\">" + CheckoutPages::Escape(v.pack) + "</span></div>";
  html += "<div class=\"row\"><span class=\"muted\">Order</span><span class=\"muted\" id=\"order\">" +
          CheckoutPages::Escape(v.orderNo) + "</span></div>";
  html += "<div class=\"row total\"><span>Total</span><span id=\"amount\">" + CheckoutPages::Escape(v.price) +
          "</span></div>";
  html += "</div>";
  return html;
}

// Paying and cancelling are two separate forms, so each button posts to its own address: order A1
// gives /checkout/A1/pay and /checkout/A1/cancel. `payLabel` comes in raw and is escaped here.
std::string Buttons(const CheckoutView& v, const std::string& payLabel) {
  const std::string base = "/checkout/" + CheckoutPages::Escape(v.orderNo);
  // Both forms send the order's token back as the field t, so the server receives it whichever
  // button is pressed.
  const std::string token = "<input type=\"hidden\" name=\"t\" value=\"" + CheckoutPages::Escape(v.token) + "\">";
  std::string html;
  html += "<form id=\"pay-form\" method=\"post\" action=\"" + base + "/pay\">" + token +
          "<button class=\"primary\" id=\"pay\" type=\"submit\">" + CheckoutPages::Escape(payLabel) +
          "</button></form>";
  html += "<form id=\"cancel-form\" method=\"post\" action=\"" + base + "/cancel\">" + token +
          "<button class=\"secondary\" id=\"cancel\" type=\"submit\">Cancel and return to the game</button></form>";
  return html;
}

// An order that is no longer open shows where it stands instead of the buttons.
std::string Settled(const CheckoutView& v) {
  // Only two endings are told apart: paid, and everything else, so a failed order reads the same
  // as a cancelled one.
  const bool paid = v.status == kPaySuccess;
  std::string html = "<div class=\"state\">";
  html += paid ? kCheckMark : kCrossMark;
  html += paid ? "<h1>Already paid</h1><p>This order was paid. You can go back to the game.</p>"
               : "<h1>This checkout has ended</h1><p>Start a new purchase in the game.</p>";
  // The link follows the same split: a paid order continues to the return address, any other to
  // the cancel address.
  const std::string end = paid ? "/checkout/return/" : "/checkout/cancel/";
  html += "<p><a id=\"continue\" href=\"" + end + CheckoutPages::Escape(v.orderNo) + "\">Continue</a></p></div>";
  return html;
}

}  // namespace

// Works in one pass over the input, so an ampersand it has just written is not escaped again. Text
// that is already escaped would be escaped twice, so each value must pass through once. Both kinds
// of quote are covered because values also go into attributes, and other bytes, UTF-8 included,
// are copied unchanged.
std::string CheckoutPages::Escape(const std::string& text) {
  std::string out;
  // A lower bound only: the result grows past it when something is replaced.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reduces the order status to four words. A new order and one being paid are both open, and an
// unknown code counts as failed rather than open.
std::string CheckoutPages::StateName(int status) {
  switch (status) {
    case kCreat:
    case kPaying:
      return "open";
    case kPaySuccess:
      return "paid";
    case kPayCancel:
      return "cancelled";
    default:
      return "failed";
  }
}

// One page for three looks: the brand picks title, colours and header, while the rows and the
// closing part are common to all.
std::string CheckoutPages::Checkout(const CheckoutView& v) {
  // The same two codes that StateName calls open. If one list changes the other has to follow, or
  // the page would show buttons under a state that is not open.
  const bool open = v.status == kCreat || v.status == kPaying;
  std::string body = "<main class=\"card\">";
  // These are the PayPal colours; that branch leaves them alone, and the other two replace the
  // whole theme.
  Theme theme{"#f2f4f8", "#0070e0", "#fff"};
  std::string title;
  std::string payLabel = "Pay " + v.price;
  // Brands are matched by exact text, and whatever is neither of the two wallets gets the card
  // verification page.
  if (v.brand == "paypal") {
    title = "PayPal Checkout";
    body += "<div class=\"brand\">" + std::string(kPayPalMark) +
            "<span class=\"name\"><span style=\"color:#003087\">Pay</span><span "
            "style=\"color:#009cde\">Pal</span></span><span class=\"pill\" style=\"margin-left:auto\">sandbox</span>"
            "</div>";
    body += Merchant("Pay with your PayPal sandbox account");
    body += "<p class=\"muted\" style=\"margin:0 0 10px\">Signed in as <b>player@sandbox.invalid</b></p>";
  } else if (v.brand == "cashapp") {
    title = "Cash App Pay";
    theme = Theme{"#00d64f", "#111", "#fff", "rgba(255,255,255,.9)"};
    body += "<div class=\"brand\">" + std::string(kCashMark) +
            "<span class=\"name\" style=\"font-size:24px\">Cash App Pay</span><span class=\"pill\" style=\"margin-left:auto\">sandbox</span>"
            "</div>";
    body += Merchant("Pay from your Cash App sandbox balance");
    body += "<p class=\"muted\" style=\"margin:0 0 10px\">Paying as <b>$korvane-player</b></p>";
  } else {
    title = "Card verification";
    theme = Theme{"#e9edf5", "#1d2b4f", "#fff"};
    // The card page asks for approval instead of payment: a price of $4.99 gives Approve $4.99,
    // where the wallets show Pay $4.99.
    payLabel = "Approve " + v.price;
    body += "<div class=\"brand\">" + std::string(kLockMark) +
            "<span class=\"name\" style=\"font-size:22px\">Card verification</span></div>";
    body += Merchant("Your card issuer asks you to confirm this payment");
    body += "<p class=\"muted\" id=\"helper\" style=\"margin:0 0 10px\">Checking this device&hellip;</p>";
    // Only the card page uses this flag; the wallet pages look the same in the game and in a
    // browser.
    if (v.inBrowser)
      body += "<p class=\"muted\" style=\"margin:0 0 10px\">Opened in your browser. After you answer, switch back "
              "to the game.</p>";
  }
  body += Rows(v);
  // An order that has already ended gets no forms, so reloading an old page cannot offer payment
  // again.
  body += open ? Buttons(v, payLabel) : Settled(v);
  body += "</main>";
  return Page(title, v.brand, StateName(v.status), theme, body);
}

// The page after checkout. Anything but a paid status reads as not finished, even a cancelled
// order, but StateName still marks the body with the exact state, such as open or cancelled.
std::string CheckoutPages::Return(const std::string& orderNo, const std::string& pack, const std::string& price,
                                  int status, bool inBrowser) {
  const bool paid = status == kPaySuccess;
  std::string body = "<main class=\"card\"><div class=\"state\">";
  if (paid) {
    body += kCheckMark;
    body += "<h1>Payment complete</h1><p><span id=\"pack\">" + Escape(pack) + "</span> for <span id=\"amount\">" +
            Escape(price) + "</span></p>";
  } else {
    body += kWaitMark;
    body += "<h1>Payment not finished</h1><p>The order was not paid.</p>";
  }
  // In a browser the player has to switch back by hand, so the text asks for it; otherwise it only
  // announces the return.
  body += inBrowser ? "<p>Switch back to Korvane Cubes to finish.</p>" : "<p>Returning to Korvane Cubes&hellip;</p>";
  body += "<span class=\"pill\" id=\"order\">" + Escape(orderNo) + "</span></div></main>";
  return Page(paid ? "Payment complete" : "Payment not finished", "return", StateName(status),
              Theme{"#f2f4f8", "#0070e0", "#fff"}, body);
}

// Takes no status: the body is marked cancelled whatever the order's record says, so the caller
// must be sure before showing it.
std::string CheckoutPages::Cancelled(const std::string& orderNo, bool inBrowser) {
  std::string body = "<main class=\"card\"><div class=\"state\">";
  body += kCrossMark;
  body += "<h1>Payment cancelled</h1><p>Nothing was charged.</p>";
  body += inBrowser ? "<p>Switch back to Korvane Cubes.</p>" : "<p>Returning to Korvane Cubes&hellip;</p>";
  body += "<span class=\"pill\" id=\"order\">" + Escape(orderNo) + "</span></div></main>";
  return Page("Payment cancelled", "cancel", "cancelled", Theme{"#f2f4f8", "#0070e0", "#fff"}, body);
}

// A page for errors without an order, so it shows no order number and no link onward. Both texts
// come in raw.
std::string CheckoutPages::Problem(const std::string& title, const std::string& detail) {
  std::string body = "<main class=\"card\"><div class=\"state\">";
  body += kCrossMark;
  body += "<h1>" + Escape(title) + "</h1><p>" + Escape(detail) + "</p></div></main>";
  // The raw title is passed on, not the escaped one from the heading, because Page escapes it
  // itself.
  return Page(title, "problem", "failed", Theme{"#f2f4f8", "#0070e0", "#fff"}, body);
}

std::string CheckoutPages::Front(const std::vector<TestCard>& cards) {
  // The inline width overrides the 420 pixels of the card style, giving the two-column table more
  // room.
  std::string body = "<main class=\"card\" style=\"width:min(560px,94vw)\">";
  body += "<div class=\"brand\">" + std::string(kCubeIcon) +
          "<span class=\"name\" style=\"font-size:22px\">Korvane payment sandbox</span></div>";
  body += "<p class=\"muted\">A payment centre (<code>/api/v1</code>) and a game backend (<code>/api</code>) for "
          "Korvane Cubes, with hosted checkout pages. Use these card numbers (any future expiry, any CVC):</p>";
  body += "<table><tr><th>Card number</th><th>What happens</th></tr>";
  // An empty list leaves just the heading row, with the sentence about declined cards still below
  // it.
  for (const auto& c : cards) {
    std::string grouped;
    for (size_t i = 0; i < c.number.size(); ++i) {
      // A space goes in before every fourth digit but not at index 0, where the remainder is also
      // zero: 1234567812345678 becomes 1234 5678 1234 5678, and a 15-digit number ends in a group
      // of three.
      if (i && i % 4 == 0) grouped += ' ';
      grouped += c.number[i];
    }
    body += "<tr><td><code>" + Escape(grouped) + "</code></td><td>" + Escape(c.label) + " (<code>" +
            TestCards::StepOf(c.outcome) + "</code>)</td></tr>";
  }
  body += "</table><p class=\"muted\">Any other valid card number is declined.</p></main>";
  return Page("Korvane payment sandbox", "front", "open", Theme{"#f2f4f8", "#0070e0", "#fff"}, body);
}

}  // namespace Korvane::Sandbox
