/*
 * Writes RGBA rows to a PNG file and decodes PNG files into SDL surfaces the caller must free,
 * reporting failures as text.
 */
#include "engine/sdl/PngFile.h"

#include <cerrno>
#include <cstring>

// stb's PNG writer and reader, each compiled here as a private copy: no library to link, on the
// desktop as in the browser build.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace Engine::Sdl {

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch, std::string& error) {
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) {
    error = "no picture to write";
    return false;
  }
  // Cleared first, so an errno left by an earlier call is not reported as the cause of this
  // failure.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba, pitch)) {
    error = errno ? std::strerror(errno) : "cannot write the file";
    return false;
  }
  return true;
}

SDL_Surface* LoadPng(const std::string& path, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The 4 asks for four channels whatever the file holds, so an RGB picture comes back with opaque
  // alpha.
  stbi_uc* px = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!px) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a PNG file";
    return nullptr;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    // Copied row by row, as the surface's pitch may be more than w * 4 bytes.
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                  px + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
  } else if (error) {
    *error = SDL_GetError();
  }
  stbi_image_free(px);
  return s;
}

}  // namespace Engine::Sdl
