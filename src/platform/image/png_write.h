// PNG output of 0xAARRGGBB pixels, for screenshots of the headless runs.
#pragma once
#include <cstdint>
#include <string>

namespace img {

// Rows top first, pitch in pixels. With keepAlpha false the file is RGB (what a screen
// shows); otherwise RGBA. False when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* argb, int width, int height, int pitch,
              bool keepAlpha = false);

}  // namespace img
