// Engine::DataFolderLock in the page. The browser has no file locks (Emscripten's flock says yes
// to everyone), and the tabs of one site share its IndexedDB: two tabs would each store their own
// coins and purchases over the other's, as two desktop games on one folder would. So the lock is
// one of the Web Locks API, held by the tab for the page's life (the browser lets go of it when
// the tab closes or crashes). Taking it means waiting, which a page may not do in a call: the page
// asks for it before the game starts (web/main.cpp), and Acquire tells how that went.

#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include "engine/DataFolderLock.h"

namespace Engine {

namespace {

// What the page's lock on a folder is: its handle (above 0) once this tab holds it, else why not.
constexpr int kWaiting = -1;      // another tab holds it; this one waits its turn
constexpr int kNoWebLocks = -2;   // the browser has no Web Locks (an old one, or not a secure page)

// clang-format off
EM_JS(int, page_folder_claim, (const char* dir), { return Module.korvane.folders.claim(UTF8ToString(dir)); });
EM_JS(void, page_folder_unlock, (int handle), { Module.korvane.folders.unlock(handle); });
// clang-format on

}  // namespace

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
  if (fd_ < 0) return;
  page_folder_unlock(fd_);
  fd_ = -1;
}

DataFolderLock::Outcome DataFolderLock::Acquire(const std::filesystem::path& dir, std::string& why) {
  Release();
  const int handle = page_folder_claim(dir.c_str());
  if (handle > 0) {
    fd_ = handle;
    return Outcome::Held;
  }
  if (handle == kWaiting) {
    why = fmt::format("another tab of this browser is playing on the data folder {0}", dir.string());
    return Outcome::InUse;
  }
  why = handle == kNoWebLocks ? fmt::format("this browser cannot lock the data folder {0} (no Web Locks)", dir.string())
                              : fmt::format("the page took no lock on the data folder {0}", dir.string());
  return Outcome::Unavailable;
}

}  // namespace Engine
