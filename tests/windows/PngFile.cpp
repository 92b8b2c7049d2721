/*
 * Writes 24-bit RGB pixels as a PNG without compressing them. WritePng lays out the rows, Stored
 * wraps them as a zlib stream, and Chunk frames each part with its length and CRC. The file is
 * built whole in memory before it is written.
 */
#include "PngFile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

uint32_t Crc32(const uint8_t* Bytes, size_t Count, uint32_t Crc = 0) {
  Crc = ~Crc;
  for (size_t Index = 0; Index < Count; ++Index) {
    Crc ^= Bytes[Index];
    for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

void PutBig32(std::vector<uint8_t>& Out, uint32_t Value) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(static_cast<uint8_t>(Value >> Shift));
}

void Chunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Data) {
  // The length counts the data alone, while the CRC covers the type as well, so the empty IEND has
  // length 0 and a CRC over four bytes.
  PutBig32(Out, static_cast<uint32_t>(Data.size()));
  std::vector<uint8_t> Body(Type, Type + 4);
  Body.insert(Body.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), Body.begin(), Body.end());
  PutBig32(Out, Crc32(Body.data(), Body.size()));
}

// A zlib stream of stored blocks, with its Adler-32.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& Raw) {
  std::vector<uint8_t> Out{0x78, 0x01};
  constexpr size_t kBlock = 65535;
  // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, and only
  // the second is marked final. The test for zero lets empty input still emit one block.
  for (size_t Start = 0; Start < Raw.size() || Start == 0; Start += kBlock) {
    const size_t Size = std::min(kBlock, Raw.size() - Start);
    Out.push_back(Start + Size >= Raw.size() ? 1 : 0);
    // The length goes low byte first, then its complement, unlike the big-endian numbers from
    // PutBig32.
    Out.push_back(static_cast<uint8_t>(Size));
    Out.push_back(static_cast<uint8_t>(Size >> 8));
    Out.push_back(static_cast<uint8_t>(~Size));
    Out.push_back(static_cast<uint8_t>(~Size >> 8));
    Out.insert(Out.end(), Raw.begin() + static_cast<long>(Start), Raw.begin() + static_cast<long>(Start + Size));
    if (Raw.empty()) break;
  }
  uint32_t A = 1;
  uint32_t B = 0;
  for (uint8_t Byte : Raw) {
    A = (A + Byte) % 65521;
    B = (B + A) % 65521;
  }
  PutBig32(Out, (B << 16) | A);
  return Out;
}

}  // namespace

bool WritePng(const std::wstring& Path, int Width, int Height, const std::vector<uint8_t>& Rgb) {
  std::vector<uint8_t> Raw;
  // Rgb must hold Width * Height * 3 bytes; a 2 by 2 image gives two rows of 7 bytes, filter byte
  // included.
  for (int Row = 0; Row < Height; ++Row) {
    Raw.push_back(0);  // no filter
    const auto First = Rgb.begin() + static_cast<long>(Row) * Width * 3;
    Raw.insert(Raw.end(), First, First + Width * 3);
  }
  std::vector<uint8_t> Header;
  PutBig32(Header, static_cast<uint32_t>(Width));
  PutBig32(Header, static_cast<uint32_t>(Height));
  Header.insert(Header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  std::vector<uint8_t> File{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(File, "IHDR", Header);
  Chunk(File, "IDAT", Stored(Raw));
  Chunk(File, "IEND", {});
  // Binary mode keeps Windows from turning each 0x0A byte into two.
  std::ofstream Out(std::filesystem::path(Path), std::ios::binary);
  Out.write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
  return static_cast<bool>(Out);
}
