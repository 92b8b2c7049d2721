#pragma once
// Reads back a capture file of chunks, as the writer makes it.
#include <stdexcept>
#include <string>
#include <vector>

#include "CaptureChunk.h"

// Why a file gives no chunks, in words for people.
struct TCaptureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every chunk in the order of the file. Throws TCaptureError for a file
// that does not open or is no capture, one of another link type, a record
// without a direction, and a capture with no chunk.
std::vector<TCaptureChunk> ReadCapture(const std::string& Path);
