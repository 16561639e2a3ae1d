/*
 * Keeps the current rasterizer as a plain pointer, which it does not own.
 */
#include "engine/render/TextRasterizer.h"

namespace Engine {

namespace {
TextRasterizer* g_current = nullptr;
}

TextRasterizer* TextRasterizer::Current() { return g_current; }
void TextRasterizer::SetCurrent(TextRasterizer* r) { g_current = r; }

}  // namespace Engine
