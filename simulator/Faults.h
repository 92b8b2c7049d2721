#pragma once
// Faults the virtual dispenser can be told to make. Each kind has its
// occasions: good frames for the answer faults, reply sends for the reply
// faults, finished exchanges for garbage, commands carried out for a wrong
// cause. The short form makes a fault on the next K of them; a scenario says
// which (FaultPlan.h).
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

enum class TFaultKind {
  NakFrame,              // answer a good frame with NAK and do nothing
  OddAnswer,             // answer a good frame with a byte that is neither ACK nor NAK
  SilentAfterAck,        // ACK a frame, carry it out, send no reply
  BadBlockCheck,         // send a reply whose block check is wrong
  SplitReply,            // send a reply in two pieces with a pause between
  TrailingBytes,         // send extra bytes right after a reply
  GarbageAfterExchange,  // send noise unprompted a while after an exchange ends
  LateAck,               // ACK a good frame a pause late, then carry it out and reply as usual
  WrongCause,            // carry nothing out and reply with an error cause
};
// The kinds the short form (kesmar-sim's flags) makes; the ones after them
// only a scenario does.
constexpr size_t kFaultKinds = 8;

struct TFault {
  TFaultKind Kind = TFaultKind::NakFrame;
  int Times = 1;
  uint8_t Byte = 0x1B;                   // OddAnswer; WrongCause: the cause's character
  size_t SplitAt = 0;                    // SplitReply: bytes before the pause; 0 is half
  std::chrono::milliseconds Pause{350};  // SplitReply pause; GarbageAfterExchange delay; LateAck lateness
  size_t Count = 3;                      // TrailingBytes, GarbageAfterExchange
  std::chrono::milliseconds Silence{0};  // SilentAfterAck: how long after the ACK nothing is answered

  static TFault NakFrames(int Times) { return {.Kind = TFaultKind::NakFrame, .Times = Times}; }
  static TFault OddAnswers(int Times, uint8_t Byte = 0x1B) {
    return {.Kind = TFaultKind::OddAnswer, .Times = Times, .Byte = Byte};
  }
  static TFault SilentAfterAcks(int Times) { return {.Kind = TFaultKind::SilentAfterAck, .Times = Times}; }
  static TFault BadBlockChecks(int Times) { return {.Kind = TFaultKind::BadBlockCheck, .Times = Times}; }
  static TFault SplitReplies(int Times, size_t SplitAt = 0,
                             std::chrono::milliseconds Pause = std::chrono::milliseconds(350)) {
    return {.Kind = TFaultKind::SplitReply, .Times = Times, .SplitAt = SplitAt, .Pause = Pause};
  }
  static TFault TrailingBytes(int Times, size_t Count = 3) {
    return {.Kind = TFaultKind::TrailingBytes, .Times = Times, .Count = Count};
  }
  static TFault LateAcks(int Times, std::chrono::milliseconds Late = std::chrono::milliseconds(500)) {
    return {.Kind = TFaultKind::LateAck, .Times = Times, .Pause = Late};
  }
  static TFault WrongCauses(int Times, uint8_t Cause) {
    return {.Kind = TFaultKind::WrongCause, .Times = Times, .Byte = Cause};
  }
  static TFault Garbage(int Times, size_t Count = 8, std::chrono::milliseconds Delay = std::chrono::milliseconds(50)) {
    return {.Kind = TFaultKind::GarbageAfterExchange, .Times = Times, .Pause = Delay, .Count = Count};
  }
};
