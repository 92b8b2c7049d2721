/*
 * Lets a test play the device's side of an exchange in virtual time. The test opens the port,
 * scripts the answers and runs the driver; a host write then takes the next answer, whose bursts
 * go onto the line at offsets from that write. The driver's reports come back through the callback
 * set in the constructor into Log and LogTimes, which grow together so that one index serves both.
 */
#include "DriverBench.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

void TScriptedDevice::Script(std::vector<TAnswer> Answers) {
  FAnswers = std::move(Answers);
  FNext = 0;
}

void TScriptedDevice::HostWrote(TVirtualLine& Line, std::span<const uint8_t>, TVirtualTime At) {
  if (FNext == FAnswers.size()) return;
  const TAnswer& answer = FAnswers[FNext++];
  for (const TBurst& burst : answer.Bursts) Line.Deliver(burst.Bytes, At + burst.After);
  if (answer.Also) answer.Also(Line);
}

TAnswer Silence() { return {}; }

TAnswer Reply(uint8_t Byte) { return {{{milliseconds(1), {Byte}}}}; }

TAnswer AckAnd(TBytes Frame, milliseconds After) { return {{{milliseconds(1), kAckByte}, {After, std::move(Frame)}}}; }

TAnswer Resend(TBytes Frame, milliseconds After) { return {{{After, std::move(Frame)}}}; }

TAnswer WithNextWriteFailing(TAnswer Answer) {
  // Set off by the answered write, so it is the host's following write that fails; an Also already
  // there is replaced.
  Answer.Also = [](TVirtualLine& Line) { Line.FailNext(TLineOperation::Write); };
  return Answer;
}

std::string FailureOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return {};
}

TBytes ReplyFrame(const TBytes& Payload) {
  TBytes frame;
  frame.reserve(Payload.size() + 5);
  for (const uint8_t byte : {0x01, 0x50, 0x02}) frame.push_back(byte);
  for (const uint8_t byte : Payload) frame.push_back(byte);
  frame.push_back(0x03);
  uint8_t check = 0;
  // The check covers 01 through 03: the payload 46 00 30 0A 00 gives 2C.
  for (const uint8_t byte : frame) check ^= byte;
  frame.push_back(check);
  return frame;
}

TBytes Spoiled(TBytes Frame) {
  Frame.back() ^= 0x5A;
  return Frame;
}

std::string Dump(const TBytes& Bytes) {
  std::string text;
  for (const uint8_t byte : Bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%X", byte);
    text += ' ';
    text += hex;
  }
  return text;
}

TBench::TBench() {
  Dispenser.OnMessage = [this](int32_t Code, const std::string& Text) {
    Log.push_back({Code, Text});
    LogTimes.push_back(Line.Elapsed());
    if (Code == ThrowAtCode) {
      // Cleared before the throw, so that a report made while handling the failure gets through.
      ThrowAtCode = 0;
      throw std::runtime_error("the log is full");
    }
  };
}

void TBench::Open() {
  Dispenser.FPortNumber = 3;
  ASSERT_TRUE(Dispenser.OpenPort());
}

std::vector<TBytes> TBench::Written() const {
  std::vector<TBytes> written;
  for (const auto& write : Line.Writes()) written.push_back(write.Bytes);
  return written;
}

double TBench::SecondsBefore(size_t Index) const {
  // Index must be at least 1: at 0 the subtraction wraps and at() throws.
  return std::chrono::duration<double>(LogTimes.at(Index) - LogTimes.at(Index - 1)).count();
}
