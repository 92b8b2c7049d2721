#pragma once
// How a chunk sits in a capture file. The link type is the first of the
// private ones (DLT_USER0): no registered type carries raw serial bytes
// with their direction, and Wireshark hands a private type to a Lua
// dissector through its "wtap_encap" table with no preference to set. The
// classic file format that libpcap writes has no direction of its own, so
// each record starts with one byte that says it.
#include <cstddef>
#include <cstdint>

#include "CaptureChunk.h"

namespace CaptureFormat {

constexpr int kLinkType = 147;  // DLT_USER0 / LINKTYPE_USER0
constexpr size_t kDirectionBytes = 1;
// The longest record; a longer chunk is kept as several records of one time.
constexpr size_t kSnapLength = 65535;

constexpr uint8_t DirectionByte(TChunkDirection Direction) { return static_cast<uint8_t>(Direction); }

}  // namespace CaptureFormat
