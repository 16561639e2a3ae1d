// A web page starts no programs. The engine's fallback that hands an address to the system's
// handler program is never reached in the page (addresses open through the page's own opener),
// but it is linked; the C library of Emscripten leaves this one call out, so it is answered here
// as a system without processes would.

#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}
