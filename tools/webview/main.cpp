// korvane-webview: the game's in-app web view on the desktop. A small WebKitGTK window in a
// process of its own, so GTK's main loop never meets the game's SDL loop. The game drives it
// through standard input and hears from it on standard output, one JSON object a line:
//
//   in:  {"cmd":"load","url":U}  {"cmd":"back"}  {"cmd":"stop"}  {"cmd":"show"}  {"cmd":"hide"}
//        {"cmd":"clean_cache","id":N}  {"cmd":"add_script","id":N,"script":S}
//        {"cmd":"eval","id":N,"script":S}  {"cmd":"background","rgba":[r,g,b,a]}
//        {"cmd":"spinner","on":B}  {"cmd":"quit"}
//   out: {"event":"ready","pid":P}  {"event":"started","url":U}  {"event":"url","url":U}
//        {"event":"finished","url":U,"status":C}  {"event":"error","url":U,"code":C,"message":M}
//        {"event":"result","id":N,"code":"0"|other,"data":D}  {"event":"close"}
//        {"event":"failed","reason":R} (could not start; the process then exits)
//
// The end of standard input ends the helper, and so does the game's death, so a checkout
// never leaves a browser behind.

#include <fcntl.h>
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
#include <string>

#include "engine/CommandLine.h"

namespace {

using nlohmann::json;

struct Options {
  int x = -1, y = -1;
  int width = 390, height = 780;
  std::string title = "Checkout";
  std::string dataDir;  // empty: nothing is kept after the process ends
};

struct Helper {
  Options options;
  int out = -1;  // the protocol's own descriptor; stray prints go to stderr instead
  std::string inBuffer;
  GtkWidget* window = nullptr;
  GtkWidget* spinner = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* scripts = nullptr;
  WebKitWebView* view = nullptr;
  bool loadFailed = false;
  bool spinnerWanted = true;
  bool quitting = false;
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

bool IsWebAddress(const std::string& url) {
  auto starts = [&](const char* scheme) { return g_ascii_strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0; };
  return starts("https://") || starts("http://");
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
      Send({{"event", "error"}, {"url", url}, {"code", -1}, {"message", "only http and https pages are loaded"}});
    }
  } else if (cmd == "back") {
    if (webkit_web_view_can_go_back(helper.view)) webkit_web_view_go_back(helper.view);
  } else if (cmd == "stop") {
    webkit_web_view_stop_loading(helper.view);
  } else if (cmd == "clean_cache") {
    CleanCache(id);
  } else if (cmd == "add_script") {
    // A user script reaches only documents loaded after it was added, so it also runs at
    // once in the page on show; that run's outcome is the answer.
    std::string script = m.value("script", "");
    WebKitUserScript* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(helper.scripts, us);
    webkit_user_script_unref(us);
    Evaluate(id, script);
  } else if (cmd == "eval") {
    Evaluate(id, m.value("script", ""));
  } else if (cmd == "show") {
    gtk_widget_show(helper.window);
    gtk_window_present(GTK_WINDOW(helper.window));
  } else if (cmd == "hide") {
    gtk_widget_hide(helper.window);
  } else if (cmd == "background") {
    auto c = m.value("rgba", json::array({1.0, 1.0, 1.0, 1.0}));
    if (c.is_array() && c.size() == 4) {
      GdkRGBA rgba{c[0].get<double>(), c[1].get<double>(), c[2].get<double>(), c[3].get<double>()};
      webkit_web_view_set_background_color(helper.view, &rgba);
    }
  } else if (cmd == "spinner") {
    helper.spinnerWanted = m.value("on", true);
    if (!helper.spinnerWanted) SetSpinning(false);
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

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) {
    helper.loadFailed = false;
    SetSpinning(true);
    Send({{"event", "started"}, {"url", CurrentUrl()}});
  } else if (event == WEBKIT_LOAD_FINISHED) {
    SetSpinning(false);
    if (helper.loadFailed) return;  // the error has been told already
    int status = 0;
    if (WebKitWebResource* main = webkit_web_view_get_main_resource(helper.view))
      if (WebKitURIResponse* r = webkit_web_resource_get_response(main))
        status = static_cast<int>(webkit_uri_response_get_status_code(r));
    Send({{"event", "finished"}, {"url", CurrentUrl()}, {"status", status}});
  }
}

// Handled here, always: left to WebKit, it shows its own error page and drops the next load.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  helper.loadFailed = true;
  Send({{"event", "error"},
        {"url", uri ? uri : ""},
        {"code", error ? error->code : 0},
        {"message", error ? error->message : ""}});
  return TRUE;
}

void OnUriChanged(GObject*, GParamSpec*, gpointer) { Send({{"event", "url"}, {"url", CurrentUrl()}}); }

// Pages that open a new window are shown in this one.
GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  if (WebKitURIRequest* r = webkit_navigation_action_get_request(action))
    if (const char* uri = webkit_uri_request_get_uri(r)) webkit_web_view_load_uri(view, uri);
  return nullptr;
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
    bool ok = true;
    if (a == "--x")
      ok = number(o.x);
    else if (a == "--y")
      ok = number(o.y);
    else if (a == "--width")
      ok = number(o.width);
    else if (a == "--height")
      ok = number(o.height);
    else if (a == "--title")
      ok = next(o.title);
    else if (a == "--data-dir")
      ok = next(o.dataDir);
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "korvane-webview: bad argument '%s'\n", a.c_str());
      return false;
    }
  }
  o.width = std::max(o.width, 200);
  o.height = std::max(o.height, 200);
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
  // Without a session bus there is no accessibility bus to find either; saying so spares every
  // web process a warning about it. With one, screen readers keep working in the checkout.
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
  if (!gtk_init_check(&argc, &argv)) {
    Send({{"event", "failed"}, {"reason", "cannot open the display"}});
    return 3;
  }

  helper.context = MakeContext(helper.options.dataDir);
  webkit_web_context_set_sandbox_enabled(helper.context, TRUE);
  webkit_web_context_set_cache_model(helper.context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  helper.scripts = webkit_user_content_manager_new();
  helper.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", helper.context,
                                             "user-content-manager", helper.scripts, nullptr));
  GdkRGBA white{1, 1, 1, 1};
  webkit_web_view_set_background_color(helper.view, &white);

  helper.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(helper.window), helper.options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(helper.window), helper.options.width, helper.options.height);
  gtk_window_set_keep_above(GTK_WINDOW(helper.window), TRUE);
  if (helper.options.x >= 0 && helper.options.y >= 0)
    gtk_window_move(GTK_WINDOW(helper.window), helper.options.x, helper.options.y);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(helper.view));
  helper.spinner = gtk_spinner_new();
  gtk_widget_set_size_request(helper.spinner, 48, 48);
  gtk_widget_set_halign(helper.spinner, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(helper.spinner, GTK_ALIGN_CENTER);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), helper.spinner);
  gtk_container_add(GTK_CONTAINER(helper.window), overlay);

  g_signal_connect(helper.view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  g_signal_connect(helper.view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_signal_connect(helper.view, "notify::uri", G_CALLBACK(OnUriChanged), nullptr);
  g_signal_connect(helper.view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(helper.view, "close", G_CALLBACK(OnPageClose), nullptr);
  g_signal_connect(helper.window, "delete-event", G_CALLBACK(OnDelete), nullptr);

  gtk_widget_show_all(helper.window);
  gtk_widget_hide(helper.spinner);

  g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, nullptr);
  Send({{"event", "ready"}, {"pid", static_cast<long long>(getpid())}});
  if (!helper.quitting) gtk_main();

  gtk_widget_destroy(helper.window);
  g_object_unref(helper.scripts);
  g_object_unref(helper.context);
  return 0;
}
