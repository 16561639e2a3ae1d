#pragma once
// PNG files: the frames the game saves as screenshots, and reading them back (stb's writer and
// reader).

#include <SDL.h>

#include <cstdint>
#include <string>

namespace Engine::Sdl {

// Writes `height` rows of `width` pixels of R, G, B, A bytes, `pitch` bytes from one row to the
// next; false with `error` set when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch, std::string& error);
// The picture of a PNG file as a surface of R, G, B, A bytes (SDL_PIXELFORMAT_ABGR8888 on this
// little-endian order: SDL_PIXELFORMAT_RGBA32); null with `error` set when it cannot be read.
SDL_Surface* LoadPng(const std::string& path, std::string* error = nullptr);

}  // namespace Engine::Sdl
