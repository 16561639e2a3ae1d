// The sandbox serving the game's web build beside its API (--web-root): what a browser gets for
// each address, and what it never gets (files outside the folder, by any road).

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "sandbox/SandboxFixture.h"
#include "tools/sandbox/WebRoot.h"

namespace {

namespace fs = std::filesystem;
using KorvaneTest::SandboxDir;

// Starts a real sandbox server over a temporary folder and asks it for pages over HTTP, checking
// status, headers and body. ServedSandbox lays out the web folder, a file beside it and links in
// both directions, then starts the server. A failed start is only recorded there, so a test has to
// assert `started` before it uses the client. The last test builds its servers by hand, since
// there the start itself must fail.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Member order matters: `web` is initialised from `dir`, and `server` comes after both, so it is
// destroyed while `dir` still exists.
struct ServedSandbox {
  SandboxDir dir;
  fs::path web = dir.path / "web";
  std::unique_ptr<Korvane::Sandbox::SandboxServer> server;
  std::string error;
  bool started = false;

  explicit ServedSandbox(bool backend = false) {
    Write(web / "index.html", "<!doctype html><title>game</title>");
    // The length is given because the bytes begin with a NUL; without it the string would be built
    // empty.
    Write(web / "korvane-cubes.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(web / "korvane-cubes.js", "var Module;");
    Write(web / "shots" / "index.html", "shots");
    Write(web / ".hidden", "hidden");
    // Lies one level above the web folder. Its text is what the serving test looks for in every
    // body.
    Write(dir.path / "secret.txt", "outside the web root");
    // The names of these links look like plain files under the web folder; only following them
    // shows that two lead out and one stays in.
    fs::create_symlink(dir.path / "secret.txt", web / "link-out.txt");
    fs::create_directory_symlink(dir.path, web / "dir-out");
    fs::create_symlink(web / "korvane-cubes.js", web / "link-in.js");
    Korvane::Sandbox::SandboxOptions o;
    o.dbPath = (dir.path / "sandbox.db").string();
    o.webRoot = web.string();
    o.webBackend = backend;
    server = std::make_unique<Korvane::Sandbox::SandboxServer>(o);
    // The result is kept because gtest's ASSERT macros cannot be used in a constructor.
    started = server->Start(error);
  }
  ~ServedSandbox() { server->Stop(); }
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", server->port());
    c.set_connection_timeout(5);
    return c;
  }
};

TEST(SandboxWebRoot, ServesTheFolderAndNothingOutsideIt) {
  ServedSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  struct Case {
    const char* path;
    int status;
    const char* type;  // expected Content-Type prefix; "" for none checked
    const char* body;  // expected body; nullptr for none checked
  };
  // Each refused address is another spelling of a way out. For example
  // `/game/shots/%2E%2E/%2E%2E/secret.txt` decodes to two steps up from `web/shots`, first to
  // `web` and then to the folder that holds `secret.txt`.
  const Case cases[] = {
      {"/game/", 200, "text/html", "<!doctype html><title>game</title>"},
      {"/game/index.html", 200, "text/html", "<!doctype html><title>game</title>"},
      {"/game/korvane-cubes.wasm", 200, "application/wasm", nullptr},
      {"/game/korvane-cubes.js", 200, "text/javascript", "var Module;"},
      {"/game/shots/", 200, "text/html", "shots"},
      {"/game/link-in.js", 200, "text/javascript", "var Module;"},  // a link that stays inside
      {"/game/missing.js", 404, "", nullptr},
      {"/game/../secret.txt", 404, "", nullptr},
      {"/game/%2e%2e/secret.txt", 404, "", nullptr},
      {"/game/shots/%2E%2E/%2E%2E/secret.txt", 404, "", nullptr},
      {"/game/..%2fsecret.txt", 404, "", nullptr},
      {"/game/link-out.txt", 404, "", nullptr},
      {"/game/dir-out/secret.txt", 404, "", nullptr},
      {"/game/.hidden", 404, "", nullptr},
      {"/game/shots\\..\\..\\secret.txt", 404, "", nullptr},
      {"/game/%00index.html", 404, "", nullptr},
      {"/secret.txt", 404, "", nullptr},
  };
  auto client = s.Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = client.Get(c.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (*c.type) {
      // `rfind` from position 0 matches only at the start, so a charset after the type is
      // accepted.
      EXPECT_EQ(r->get_header_value("Content-Type").rfind(c.type, 0), 0u) << r->get_header_value("Content-Type");
    }
    if (c.body) {
      EXPECT_EQ(r->body, c.body);
    }
    // Checked on refusals too, so an error page cannot carry the file's text either.
    EXPECT_EQ(r->body.find("outside the web root"), std::string::npos);
  }
  // Without the closing slash a browser would resolve the page's relative addresses against `/`,
  // not `/game/`.
  auto r = client.Get("/game");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 301);
  EXPECT_EQ(r->get_header_value("Location"), "/game/");
}

TEST(SandboxWebRoot, ThePagesSettingsNameTheKeysButLeaveTheRootToThePagesOrigin) {
  for (bool backend : {false, true}) {
    ServedSandbox s(backend);
    ASSERT_TRUE(s.started) << s.error;
    auto r = s.Client().Get("/game/korvane-settings.json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    // With exceptions off, bad JSON gives a discarded value, which the next assertion reports
    // together with the body.
    auto j = nlohmann::json::parse(r->body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r->body;
    EXPECT_FALSE(j.contains("payCenterUrl"));
    EXPECT_EQ(j.value("payCenterAppKey", ""), s.server->secrets().appKey);
    // The fallback is the expected value, so the key may be left out; if present it must be the
    // opposite of `webBackend`.
    EXPECT_EQ(j.value("isPayCenter", !backend), !backend);
  }
}

TEST(SandboxWebRoot, CheckoutPagesMayBeFramedByTheGamesOwnPageOnly) {
  ServedSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  // The order does not exist and the status is not checked: the framing headers must be on
  // whatever page answers.
  auto r = s.Client().Get("/checkout/paypal/nosuchorder");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("X-Frame-Options"), "SAMEORIGIN");
  EXPECT_EQ(r->get_header_value("Content-Security-Policy"), "frame-ancestors 'self'");
}

TEST(SandboxWebRoot, AWebRootThatIsNoFolderStopsTheStart) {
  SandboxDir dir;
  Write(dir.path / "file", "x");
  // One path does not exist, the other exists but is a regular file.
  for (fs::path root : {dir.path / "missing", dir.path / "file"}) {
    Korvane::Sandbox::SandboxOptions o;
    o.dbPath = (dir.path / "sandbox.db").string();
    o.webRoot = root.string();
    Korvane::Sandbox::SandboxServer server(o);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_NE(error.find("--web-root"), std::string::npos) << error;
  }
}

}  // namespace
