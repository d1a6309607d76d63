// The save thumbnail: a 320-pixel-wide 24-bit BMP file image of the screen, kept in
// memory until a save writes it beside the save file.
#pragma once
#include <cstdint>
#include <vector>

extern std::vector<uint8_t> g_ThumbBitmap;
extern int g_ThumbBitmapSize;

constexpr int kThumbWidth = 320;
constexpr int kThumbHeaderBytes = 54;

// Stretches the source picture (srcWidth x srcHeight, 0xAARRGGBB, top row first) into the
// rectangle (dx, dy, 320, h) of a new 320 x h thumbnail (h 0 or less: the source height);
// what falls outside the thumbnail is cut off, what the source does not cover stays black.
// Returns the byte size of the thumbnail, 54 + 960 x h.
int CaptureThumbnail(const uint32_t* source, int srcWidth, int srcHeight, int h, int dx, int dy);
