/*
 * Moves take the descriptor with std::exchange and leave -1 behind, so two objects never close the
 * same one; declaring them also rules out copying.
 */
#pragma once
// Owns one file descriptor and closes it.
#include <unistd.h>

#include <utility>

class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int Descriptor) : FDescriptor(Descriptor) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(TFileDescriptor&& Other) noexcept : FDescriptor(std::exchange(Other.FDescriptor, -1)) {}
  TFileDescriptor& operator=(TFileDescriptor&& Other) noexcept {
    // Without this test a self-move would close the descriptor and keep -1.
    if (this != &Other) {
      Close();
      FDescriptor = std::exchange(Other.FDescriptor, -1);
    }
    return *this;
  }

  int Get() const { return FDescriptor; }
  bool IsOpen() const { return FDescriptor >= 0; }
  void Close() {
    if (FDescriptor >= 0) ::close(FDescriptor);
    FDescriptor = -1;
  }

 private:
  int FDescriptor = -1;
};
