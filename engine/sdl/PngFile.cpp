#include "engine/sdl/PngFile.h"

#include <png.h>

#include <cstring>

namespace Engine::Sdl {

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch, std::string& error) {
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) {
    error = "no picture to write";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba, pitch, nullptr)) {
    error = image.message[0] ? image.message : "cannot write the file";
    png_image_free(&image);
    return false;
  }
  return true;
}

SDL_Surface* LoadPng(const std::string& path, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  auto fail = [&](const char* why) -> SDL_Surface* {
    if (error) *error = image.message[0] ? image.message : why;
    png_image_free(&image);
    return nullptr;
  };
  if (!png_image_begin_read_from_file(&image, path.c_str())) return fail("not a PNG file");
  image.format = PNG_FORMAT_RGBA;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
                                                  SDL_PIXELFORMAT_RGBA32);
  if (!s) return fail(SDL_GetError());
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    SDL_FreeSurface(s);
    return fail("the file is damaged");
  }
  return s;
}

}  // namespace Engine::Sdl
