// korvane-webview: the game's in-app web view on the desktop. A small WebKitGTK window in a
// process of its own, so GTK's main loop never meets the game's SDL loop. The game drives it
// through standard input and hears from it on standard output, one JSON object a line
// (docs/webview.md has the whole protocol):
//
//   in:  {"cmd":"load","url":U}  {"cmd":"back"}  {"cmd":"stop"}  {"cmd":"show"}  {"cmd":"hide"}
//        {"cmd":"clean_cache","id":N}  {"cmd":"add_script","id":N,"script":S,"load":L}
//        {"cmd":"eval","id":N,"script":S,"load":L}  {"cmd":"background","rgba":[r,g,b,a]}
//        {"cmd":"spinner","on":B}  {"cmd":"frame","x":X,"y":Y,"width":W,"height":H}
//        {"cmd":"ping"}  {"cmd":"quit"}
//   args: --width W --height H [--x X --y Y] [--parent XID] [--title T] [--data-dir D]
//         [--load-timeout S] [--hang-timeout S]
//   out: {"event":"ready","pid":P,"embedded":B}  {"event":"started","url":U,"load":L}
//        {"event":"url","url":U,"load":L,"back":B}  {"event":"finished","url":U,"status":C,"load":L,"back":B}
//        {"event":"painted","url":U,"load":L}  {"event":"error","url":U,"code":C,"message":M,"ended":B}
//        {"event":"result","id":N,"code":"0"|other,"data":D}  {"event":"close"}  {"event":"pong"}
//        {"event":"failed","reason":R} (could not start; the process then exits)
//
// Only web pages are shown: every load, redirect, navigation and new window that is not http or
// https is refused with an error, nothing is downloaded, and script dialogs are answered at once.
// A load that does not finish in time is given up with an error. With --parent the window lives
// inside the game's X window, over its page area, and moves with it.
//
// The end of standard input ends the helper, and so does the game's death, so a checkout
// never leaves a browser behind.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/CommandLine.h"

namespace {

using nlohmann::json;

// Error codes of our own, below WebKit's (which are positive); the game knows them too.
constexpr int kRefusedAddress = -1;
constexpr int kLoadTimedOut = -2;
constexpr int kDownloadRefused = -3;
constexpr int kPageEnded = -4;

struct Options {
  int x = -1, y = -1;
  int width = 390, height = 780;
  std::string title = "Checkout";
  std::string dataDir;       // empty: nothing is kept after the process ends
  unsigned long parent = 0;  // the game's X window to live in; 0: a window of our own
  double loadTimeout = 30;   // seconds a page may take to load
  double hangTimeout = 10;   // seconds a page may leave us unanswered before its process is ended
};

struct Helper {
  Options options;
  int out = -1;  // the protocol's own descriptor; stray prints go to stderr instead
  std::string inBuffer;
  GtkWidget* window = nullptr;
  GtkWidget* spinner = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitWebView* view = nullptr;
  bool embedded = false;
  bool spinnerWanted = true;
  bool quitting = false;
  // One number per main-frame load: scripts name the load they were chosen for.
  long long load = 0;
  bool loadErrorSent = false;  // this load has been reported failed; its later events are not told
  guint loadTimer = 0;
  std::set<std::string> scriptsThisLoad;
  // Until the first page has painted the window is kept out of sight, so the game's own loading
  // state shows where the page will be.
  bool revealed = true;
  // The page is asked something of our own every second; one left unanswered too long means
  // the page is stuck, and its process is ended.
  gint64 watchSentAt = 0;  // when the open question was sent; 0: none open
  long long watchRound = 0;
};

Helper helper;

void Quit() {
  if (helper.quitting) return;
  helper.quitting = true;
  gtk_main_quit();
}

void Send(const json& message) {
  std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace);
  line += '\n';
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(helper.out, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the game is gone
      Quit();
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

std::string CurrentUrl() {
  const char* uri = helper.view ? webkit_web_view_get_uri(helper.view) : nullptr;
  return uri ? uri : "";
}

bool CanGoBack() { return helper.view && webkit_web_view_can_go_back(helper.view); }

bool HasScheme(const std::string& url, const char* scheme) {
  return g_ascii_strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0;
}

bool IsWebAddress(const std::string& url) { return HasScheme(url, "https://") || HasScheme(url, "http://"); }

// Frames may also hold the empty documents pages make for themselves; nothing else is opened.
bool MayNavigateTo(const std::string& url) {
  return IsWebAddress(url) || url == "about:blank" || url == "about:srcdoc";
}

// `ended`: the page's load ends with this error (no page will show); otherwise the page shown
// stays and only what it tried was refused.
void SendError(const std::string& url, int code, const std::string& message, bool ended) {
  Send({{"event", "error"}, {"url", url}, {"code", code}, {"message", message}, {"ended", ended}});
}

void SendRefused(const std::string& url, bool ended) {
  SendError(url, kRefusedAddress, "only http and https pages are loaded", ended);
}

void SetSpinning(bool on) {
  if (!helper.spinner) return;
  if (on && helper.spinnerWanted) {
    gtk_widget_show(helper.spinner);
    gtk_spinner_start(GTK_SPINNER(helper.spinner));
  } else {
    gtk_spinner_stop(GTK_SPINNER(helper.spinner));
    gtk_widget_hide(helper.spinner);
  }
}

// Where the window shows inside the game's: out beyond its left edge until the page has painted
// (the game's window clips it away, while WebKit still sees it shown and draws), then in place.
int ShownX(int x, int width) { return helper.revealed ? x : -(width + 100); }

// Moves and sizes the window: inside the game's window its coordinates are the game window's.
void PlaceWindow(int x, int y, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  helper.options.x = x;
  helper.options.y = y;
  helper.options.width = width;
  helper.options.height = height;
  gtk_window_resize(GTK_WINDOW(helper.window), width, height);
  GdkWindow* gw = gtk_widget_get_window(helper.window);
  if (helper.embedded && gw) {
    gdk_window_move_resize(gw, ShownX(x, width), y, width, height);
  } else if (x >= 0 && y >= 0) {
    gtk_window_move(GTK_WINDOW(helper.window), x, y);
  }
}

void Reveal() {
  if (helper.revealed) return;
  helper.revealed = true;
  const Options& o = helper.options;
  PlaceWindow(o.x, o.y, o.width, o.height);
}

void SendResult(long long id, const std::string& code, const std::string& data) {
  Send({{"event", "result"}, {"id", id}, {"code", code}, {"data", data}});
}

// The value of a finished evaluation as text: strings as they are, undefined and null as
// nothing, anything else as JSON.
std::string ValueText(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return "";
  if (jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    std::string text = s ? s : "";
    g_free(s);
    return text;
  }
  char* s = jsc_value_to_json(value, 0);
  std::string text = s ? s : "";
  g_free(s);
  return text;
}

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  auto id = static_cast<long long>(reinterpret_cast<intptr_t>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    std::string message = error ? error->message : "no result";
    int code = error && error->code != 0 ? error->code : 1;
    if (error) g_error_free(error);
    SendResult(id, std::to_string(code), message);
    return;
  }
  SendResult(id, "0", ValueText(value));
  g_object_unref(value);
}

void Evaluate(long long id, const std::string& script) {
  webkit_web_view_evaluate_javascript(helper.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, OnEvaluated, reinterpret_cast<gpointer>(static_cast<intptr_t>(id)));
}

void OnDataCleared(GObject* source, GAsyncResult* result, gpointer data) {
  auto id = static_cast<long long>(reinterpret_cast<intptr_t>(data));
  GError* error = nullptr;
  gboolean ok = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  std::string message = error ? error->message : "";
  if (error) g_error_free(error);
  SendResult(id, ok ? "0" : "1", message);
}

// Drops every cached resource, in memory and on disk. Clearing the data manager alone leaves
// the web process's memory cache serving what it holds, so the cache model is also turned to
// "no cache" and back, which empties that cache in every web process at once.
void CleanCache(long long id) {
  webkit_web_context_set_cache_model(helper.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_cache_model(helper.context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(helper.context);
  auto kinds = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE);
  webkit_website_data_manager_clear(data, kinds, 0, nullptr, OnDataCleared,
                                    reinterpret_cast<gpointer>(static_cast<intptr_t>(id)));
}

// A script runs only in the page it was chosen for ("load" names it), and a page gets each
// script once.
bool ScriptMayRun(const json& m, long long id, const std::string& script, bool once) {
  if (m.contains("load") && m["load"].is_number_integer() && m["load"].get<long long>() != helper.load) {
    SendResult(id, "-3", "the page has changed since the script was chosen");
    return false;
  }
  if (once && !helper.scriptsThisLoad.insert(script).second) {
    SendResult(id, "-4", "the script has already run in this page");
    return false;
  }
  return true;
}

void Handle(const json& m) {
  std::string cmd = m.value("cmd", "");
  long long id = m.value("id", 0LL);
  if (cmd == "load") {
    // Pages come from the payment server; nothing else (local files, other schemes) is opened.
    std::string url = m.value("url", "");
    if (IsWebAddress(url)) {
      webkit_web_view_load_uri(helper.view, url.c_str());
    } else {
      SendRefused(url, true);
    }
  } else if (cmd == "back") {
    if (webkit_web_view_can_go_back(helper.view)) webkit_web_view_go_back(helper.view);
  } else if (cmd == "stop") {
    webkit_web_view_stop_loading(helper.view);
  } else if (cmd == "clean_cache") {
    CleanCache(id);
  } else if (cmd == "add_script") {
    // Run in the page shown, and only there: the next page (or this one loaded again) starts
    // clean, and gets the script again only if the game chooses it for that page.
    std::string script = m.value("script", "");
    if (ScriptMayRun(m, id, script, true)) Evaluate(id, script);
  } else if (cmd == "eval") {
    std::string script = m.value("script", "");
    if (ScriptMayRun(m, id, script, false)) Evaluate(id, script);
  } else if (cmd == "show") {
    gtk_widget_show(helper.window);
    if (!helper.embedded) gtk_window_present(GTK_WINDOW(helper.window));
  } else if (cmd == "hide") {
    gtk_widget_hide(helper.window);
  } else if (cmd == "frame") {
    PlaceWindow(m.value("x", 0), m.value("y", 0), m.value("width", helper.options.width),
                m.value("height", helper.options.height));
  } else if (cmd == "background") {
    auto c = m.value("rgba", json::array({1.0, 1.0, 1.0, 1.0}));
    if (c.is_array() && c.size() == 4 && std::all_of(c.begin(), c.end(), [](const json& v) { return v.is_number(); })) {
      GdkRGBA rgba{c[0].get<double>(), c[1].get<double>(), c[2].get<double>(), c[3].get<double>()};
      webkit_web_view_set_background_color(helper.view, &rgba);
    }
  } else if (cmd == "spinner") {
    helper.spinnerWanted = m.value("on", true);
    if (!helper.spinnerWanted) SetSpinning(false);
  } else if (cmd == "ping") {
    Send({{"event", "pong"}});
  } else if (cmd == "quit") {
    Quit();
  }
}

gboolean OnInput(gint fd, GIOCondition, gpointer) {
  char buf[65536];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
  if (n <= 0) {  // the game closed our input: it is done with us
    Quit();
    return G_SOURCE_REMOVE;
  }
  helper.inBuffer.append(buf, static_cast<size_t>(n));
  size_t start = 0;
  for (size_t nl; (nl = helper.inBuffer.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = helper.inBuffer.substr(start, nl - start);
    if (line.empty()) continue;
    try {
      json m = json::parse(line);
      if (m.is_object()) Handle(m);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "korvane-webview: ignored a malformed line: %s\n", e.what());
    }
  }
  helper.inBuffer.erase(0, start);
  return G_SOURCE_CONTINUE;
}

void StopLoadTimer() {
  if (helper.loadTimer) g_source_remove(helper.loadTimer);
  helper.loadTimer = 0;
}

// A page that has not loaded in time counts as failed (it may be waiting on a server that
// never answers); what it showed so far stays.
gboolean OnLoadTimedOut(gpointer) {
  helper.loadTimer = 0;
  if (!helper.loadErrorSent) {
    helper.loadErrorSent = true;
    char message[96];
    std::snprintf(message, sizeof message, "the page did not load in %g s", helper.options.loadTimeout);
    SendError(CurrentUrl(), kLoadTimedOut, message, true);
  }
  webkit_web_view_stop_loading(helper.view);
  SetSpinning(false);
  return G_SOURCE_REMOVE;
}

// Told once the first frame of the finished page has been drawn (an animation frame has come
// and gone), in a script world of our own that the page cannot see or disturb.
void OnPaintWaited(GObject* source, GAsyncResult* result, gpointer data) {
  auto load = static_cast<long long>(reinterpret_cast<intptr_t>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (load != helper.load || helper.loadErrorSent) return;
  Reveal();
  Send({{"event", "painted"}, {"url", CurrentUrl()}, {"load", load}});
}

void WaitForPaint() {
  static const char* body =
      "return new Promise(done => { requestAnimationFrame(() => setTimeout(done, 0)); setTimeout(done, 1000); });";
  webkit_web_view_call_async_javascript_function(helper.view, body, -1, nullptr, "korvane-paint", nullptr, nullptr,
                                                 OnPaintWaited,
                                                 reinterpret_cast<gpointer>(static_cast<intptr_t>(helper.load)));
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) {
    ++helper.load;
    helper.loadErrorSent = false;
    helper.scriptsThisLoad.clear();
    StopLoadTimer();
    if (helper.options.loadTimeout > 0)
      helper.loadTimer = g_timeout_add(static_cast<guint>(helper.options.loadTimeout * 1000), OnLoadTimedOut, nullptr);
    SetSpinning(true);
    Send({{"event", "started"}, {"url", CurrentUrl()}, {"load", helper.load}});
  } else if (event == WEBKIT_LOAD_FINISHED) {
    StopLoadTimer();
    SetSpinning(false);
    if (helper.loadErrorSent) return;  // the error has been told already
    int status = 0;
    if (WebKitWebResource* main = webkit_web_view_get_main_resource(helper.view))
      if (WebKitURIResponse* r = webkit_web_resource_get_response(main))
        status = static_cast<int>(webkit_uri_response_get_status_code(r));
    Send({{"event", "finished"},
          {"url", CurrentUrl()},
          {"status", status},
          {"load", helper.load},
          {"back", CanGoBack()}});
    WaitForPaint();
  }
}

// Handled here, always: left to WebKit, it shows its own error page and drops the next load.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  StopLoadTimer();
  if (helper.loadErrorSent) return TRUE;
  helper.loadErrorSent = true;
  SendError(uri ? uri : "", error ? error->code : 0, error ? error->message : "", true);
  return TRUE;
}

void OnUriChanged(GObject*, GParamSpec*, gpointer) {
  std::string url = CurrentUrl();
  if (!url.empty() && !MayNavigateTo(url)) return;  // refused; never reported as the page
  Send({{"event", "url"}, {"url", url}, {"load", helper.load}, {"back", CanGoBack()}});
}

std::string RequestUri(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  if (!disposition) return false;
  while (g_ascii_isspace(*disposition)) ++disposition;
  return g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

// Every navigation (links, scripts, forms, redirects, frames) and every new window passes here.
// A new window's page is shown in this view, through the same rule. Whatever cannot be shown
// would be downloaded, and the checkout view downloads nothing.
gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = RequestUri(webkit_navigation_action_get_request(action));
    if (!MayNavigateTo(uri)) {
      webkit_policy_decision_ignore(decision);
      SendRefused(uri, false);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      if (IsWebAddress(uri)) webkit_web_view_load_uri(view, uri.c_str());
      return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(r);
    if (!webkit_response_policy_decision_is_mime_type_supported(r) || IsAttachment(response)) {
      webkit_policy_decision_ignore(decision);
      const char* uri = response ? webkit_uri_response_get_uri(response) : nullptr;
      // A page's own download ends its load here, with this error rather than a finish.
      bool ended = webkit_response_policy_decision_is_main_frame_main_resource(r);
      if (ended) helper.loadErrorSent = true;
      SendError(uri ? uri : "", kDownloadRefused, "the checkout view downloads nothing", ended);
      return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  return FALSE;
}

// Downloads a page starts by itself (a link's download attribute, a script's blob) end here.
void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  std::string uri = RequestUri(webkit_download_get_request(download));
  webkit_download_cancel(download);
  SendError(uri, kDownloadRefused, "the checkout view downloads nothing", false);
}

// Pages that open a new window are shown in this one (the policy above has checked the address).
GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  std::string uri = RequestUri(webkit_navigation_action_get_request(action));
  if (IsWebAddress(uri)) {
    webkit_web_view_load_uri(view, uri.c_str());
  } else {
    SendRefused(uri, false);
  }
  return nullptr;
}

// Nobody is there to answer a page's alert, confirm or prompt: each is answered at once (no,
// nothing, leave), so a page that keeps asking never holds up the checkout or our answers.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      break;
  }
  return TRUE;
}

// The page's process went away (crashed, or ended for its memory): the page is gone too.
void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  StopLoadTimer();
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the page used too much memory"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "the page stopped responding"
                                                                       : "the page's process crashed";
  helper.loadErrorSent = true;
  helper.watchSentAt = 0;
  ++helper.watchRound;  // the answer to the last question is not coming
  SendError(CurrentUrl(), kPageEnded, why, true);
}

// A page stuck in a loop answers nothing; WebKit notices after a few seconds and we end it.
void OnResponsiveChanged(GObject*, GParamSpec*, gpointer) {
  if (!webkit_web_view_get_is_web_process_responsive(helper.view)) webkit_web_view_terminate_web_process(helper.view);
}

void OnWatchAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (static_cast<long long>(reinterpret_cast<intptr_t>(data)) == helper.watchRound) helper.watchSentAt = 0;
}

// WebKit only notices a stuck page when it is waiting on it for something else, so we keep a
// question of our own open, in a script world the page cannot see.
gboolean OnWatch(gpointer) {
  if (helper.load == 0) return G_SOURCE_CONTINUE;
  gint64 now = g_get_monotonic_time();
  if (helper.watchSentAt != 0) {
    if (now - helper.watchSentAt > static_cast<gint64>(helper.options.hangTimeout * 1e6)) {
      helper.watchSentAt = 0;
      webkit_web_view_terminate_web_process(helper.view);
    }
    return G_SOURCE_CONTINUE;
  }
  helper.watchSentAt = now;
  ++helper.watchRound;
  webkit_web_view_evaluate_javascript(helper.view, "1", 1, "korvane-watch", nullptr, nullptr, OnWatchAnswered,
                                      reinterpret_cast<gpointer>(static_cast<intptr_t>(helper.watchRound)));
  return G_SOURCE_CONTINUE;
}

// Inside the game's window no window manager hands us the keyboard: a click in the page takes
// it, and the game takes it back when the player clicks outside.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (!helper.embedded) return FALSE;
  GdkWindow* gw = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return FALSE;
  GdkDisplay* display = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(display);
  XSetInputFocus(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gw), RevertToParent, event->time);
  gdk_x11_display_error_trap_pop_ignored(display);
  return FALSE;
}

// The window manager's close button and a page's window.close() both ask the game; the
// window stays until the game says what to do.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
  Send({{"event", "close"}});
  return TRUE;
}
void OnPageClose(WebKitWebView*, gpointer) { Send({{"event", "close"}}); }

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& dst) {
      if (i + 1 >= argc) return false;
      dst = argv[++i];
      return true;
    };
    auto number = [&](int& dst) {
      std::string v;
      if (!next(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (end == v.c_str() || *end || n < -100000 || n > 100000) return false;
      dst = static_cast<int>(n);
      return true;
    };
    auto seconds = [&](double& dst) {
      std::string v;
      if (!next(v)) return false;
      char* end = nullptr;
      dst = std::strtod(v.c_str(), &end);
      return end != v.c_str() && !*end && dst >= 0 && dst <= 3600;
    };
    bool ok = true;
    if (a == "--x") {
      ok = number(o.x);
    } else if (a == "--y") {
      ok = number(o.y);
    } else if (a == "--width") {
      ok = number(o.width);
    } else if (a == "--height") {
      ok = number(o.height);
    } else if (a == "--title") {
      ok = next(o.title);
    } else if (a == "--data-dir") {
      ok = next(o.dataDir);
    } else if (a == "--parent") {
      std::string v;
      char* end = nullptr;
      ok = next(v);
      if (ok) o.parent = std::strtoul(v.c_str(), &end, 0);
      ok = ok && end != v.c_str() && !*end && o.parent != 0;
    } else if (a == "--load-timeout") {
      ok = seconds(o.loadTimeout);
    } else if (a == "--hang-timeout") {
      ok = seconds(o.hangTimeout) && o.hangTimeout > 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "korvane-webview: bad argument '%s'\n", a.c_str());
      return false;
    }
  }
  int smallest = o.parent ? 1 : 200;  // inside the game's window its page area decides
  o.width = std::max(o.width, smallest);
  o.height = std::max(o.height, smallest);
  return true;
}

WebKitWebContext* MakeContext(const std::string& dataDir) {
  if (dataDir.empty()) return webkit_web_context_new_ephemeral();
  std::string cache = dataDir + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", dataDir.c_str(),
                                                                   "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

// Makes the (not yet shown) window a child of the game's X window, kept out of sight until
// its page has painted. False when that window is not there, or this display is not X.
bool EmbedInto(unsigned long parent) {
  Options& o = helper.options;
  o.x = std::max(o.x, 0);
  o.y = std::max(o.y, 0);
  gtk_widget_realize(helper.window);
  GdkWindow* gw = gtk_widget_get_window(helper.window);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return false;
  GdkDisplay* display = gdk_window_get_display(gw);
  Display* xd = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  XReparentWindow(xd, GDK_WINDOW_XID(gw), static_cast<Window>(parent), ShownX(o.x, o.width), o.y);
  XSync(xd, False);
  if (gdk_x11_display_error_trap_pop(display) != 0) return false;
  // No window manager manages it now, so none will say when a frame is drawn.
  gdk_x11_window_set_frame_sync_enabled(gw, FALSE);
  return true;
}

}  // namespace

const char* const kUsage =
    "usage: korvane-webview [--x N] [--y N] [--width N] [--height N] [--title TEXT] [--data-dir DIR]\n"
    "The game's in-app web view, a WebKitGTK window: korvane-cubes starts it for a checkout and\n"
    "drives it over standard input and output, one JSON message a line.\n"
    "\n"
    "  --x N, --y N           where the window goes on the screen\n"
    "  --width N, --height N  its size (at least 200)\n"
    "  --title TEXT           its title\n"
    "  --data-dir DIR         keep the pages' data there (by default nothing is kept)\n"
    "  --version              print the version and exit\n"
    "  --help                 print this text and exit\n";

int main(int argc, char** argv) {
  if (auto status = Engine::CommandLine::AnswerHelpOrVersion(Engine::CommandLine::Arguments(argc, argv),
                                                              "korvane-webview", kUsage))
    return *status;
  // Die with the game, even when it could not say goodbye.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 1;
  std::signal(SIGPIPE, SIG_IGN);

  // Keep the protocol on a descriptor of its own and send everything else that writes to
  // standard output (libraries, GTK) to standard error.
  helper.out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (helper.out < 0) return 1;
  dup2(STDERR_FILENO, STDOUT_FILENO);

  if (!ParseArgs(argc, argv, helper.options)) {
    Send({{"event", "failed"}, {"reason", "bad arguments"}});
    return 2;
  }
  const Options& o = helper.options;
  // The game's window is an X window: only X can put ours inside it.
  if (o.parent) gdk_set_allowed_backends("x11");
  // Without a session bus there is no accessibility bus to find either; saying so spares every
  // web process a warning about it. With one, screen readers keep working in the checkout.
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
  if (!gtk_init_check(&argc, &argv)) {
    Send({{"event", "failed"}, {"reason", "cannot open the display"}});
    return 3;
  }

  helper.context = MakeContext(o.dataDir);
  webkit_web_context_set_sandbox_enabled(helper.context, TRUE);
  webkit_web_context_set_cache_model(helper.context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  helper.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", helper.context, nullptr));
  GdkRGBA white{1, 1, 1, 1};
  webkit_web_view_set_background_color(helper.view, &white);

  helper.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(helper.window), o.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(helper.window), o.width, o.height);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(helper.view));
  helper.spinner = gtk_spinner_new();
  gtk_widget_set_size_request(helper.spinner, 48, 48);
  gtk_widget_set_halign(helper.spinner, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(helper.spinner, GTK_ALIGN_CENTER);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), helper.spinner);
  gtk_container_add(GTK_CONTAINER(helper.window), overlay);

  if (o.parent) {
    helper.revealed = false;  // a window of its own shows at once, as it always has
    helper.embedded = EmbedInto(o.parent);
    if (!helper.embedded) helper.revealed = true;
    if (!helper.embedded) std::fprintf(stderr, "korvane-webview: could not go inside window %#lx\n", o.parent);
  }
  if (!helper.embedded) {
    gtk_window_set_keep_above(GTK_WINDOW(helper.window), TRUE);
    if (o.x >= 0 && o.y >= 0) gtk_window_move(GTK_WINDOW(helper.window), o.x, o.y);
  }

  g_signal_connect(helper.view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  g_signal_connect(helper.view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_signal_connect(helper.view, "notify::uri", G_CALLBACK(OnUriChanged), nullptr);
  g_signal_connect(helper.view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  g_signal_connect(helper.view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(helper.view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  g_signal_connect(helper.view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), nullptr);
  g_signal_connect(helper.view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged), nullptr);
  g_signal_connect(helper.view, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(helper.view, "close", G_CALLBACK(OnPageClose), nullptr);
  g_signal_connect(helper.context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
  g_signal_connect(helper.window, "delete-event", G_CALLBACK(OnDelete), nullptr);

  gtk_widget_show_all(helper.window);
  gtk_widget_hide(helper.spinner);

  guint watch = g_timeout_add(std::clamp(static_cast<guint>(o.hangTimeout * 250), 50u, 1000u), OnWatch, nullptr);
  g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, nullptr);
  Send({{"event", "ready"}, {"pid", static_cast<long long>(getpid())}, {"embedded", helper.embedded}});
  if (!helper.quitting) gtk_main();

  StopLoadTimer();
  g_source_remove(watch);
  gtk_widget_destroy(helper.window);
  g_object_unref(helper.context);
  return 0;
}
