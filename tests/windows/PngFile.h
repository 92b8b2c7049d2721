#pragma once
// Writes a picture as a PNG file, without a library: 8-bit RGB, the image
// data in stored (uncompressed) deflate blocks.
#include <cstdint>
#include <string>
#include <vector>

// Rgb holds Width * Height pixels, three bytes each, row after row from the top.
bool WritePng(const std::wstring& Path, int Width, int Height, const std::vector<uint8_t>& Rgb);
