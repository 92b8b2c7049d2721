#pragma once
// Reads a fuzz input as a little program: each call takes the next bytes, and
// an exhausted input reads as zeros, so every input decodes to something.
#include <cstddef>
#include <cstdint>
#include <vector>

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

  bool Empty() const { return FNext >= FSize; }
  uint8_t Byte() { return Empty() ? 0 : FData[FNext++]; }
  // Up to Count bytes: fewer when the input ends first.
  std::vector<uint8_t> Bytes(size_t Count) {
    const size_t Taken = Empty() ? 0 : (Count < FSize - FNext ? Count : FSize - FNext);
    std::vector<uint8_t> Out(FData + FNext, FData + FNext + Taken);
    FNext += Taken;
    return Out;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FNext = 0;
};
