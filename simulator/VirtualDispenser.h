#pragma once
// The virtual two-cassette dispenser: the device's side of the protocol,
// independent of any transport. It is fed the host's bytes with the time
// they arrived and answers with the bursts it puts on the wire, each byte
// with the time it leaves (paced at the line's speed unless told otherwise).
//
// A good frame gets ACK and then the reply frame; a frame with a bad block
// check, an unknown lead or a broken layout gets NAK. After a reply the
// device waits for the host's answer: ACK ends the exchange, NAK has the
// reply sent again, up to MaxReplySends sends in all.
#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "Cassettes.h"
#include "DeviceFrame.h"
#include "FaultPlan.h"
#include "RecentHistory.h"
#include "WireBurst.h"

// What the device has done since it started (kesmar-sim --stats).
struct TDeviceStats {
  size_t Frames = 0;        // complete frames received, good or not
  size_t Naks = 0;          // frames answered with NAK
  size_t Commands = 0;      // frames acknowledged and carried out
  size_t Replies = 0;       // reply frames sent, resends included
  size_t RepliesTaken = 0;  // replies the host answered with ACK
  int NotesDispensed = 0;
  int NotesRejected = 0;  // notes sent to the reject tray
};

struct TVirtualDispenserConfig {
  TNotePathConfig Notes;
  uint32_t BaudRate = 9600;
  bool Paced = true;                                          // false: every burst leaves in an instant
  TWireTime AckTurnaround = std::chrono::milliseconds(2);     // frame received to ACK (or NAK)
  TWireTime ReplyTurnaround = std::chrono::milliseconds(10);  // ACK sent, or host's NAK received, to reply
  int MaxReplySends = 3;
  // A frame whose next byte comes later than this is given up: its start is
  // dropped and the byte begins afresh.
  TWireTime FrameGap = std::chrono::milliseconds(100);
  TFaultPlan Faults;  // the faults to make from the start
};

class TVirtualDispenser {
 public:
  explicit TVirtualDispenser(const TVirtualDispenserConfig& Config = {});

  // The host began to send Bytes at At. Paced, they come in at the line's
  // speed too: each byte is there one byte time after the one before it, so
  // the device answers a frame only once its last byte could have come.
  std::vector<TWireBurst> Receive(std::span<const uint8_t> Bytes, TWireTime At);
  // Bytes the device sends on its own, as soon as the line is free after At.
  TWireBurst SendUnprompted(std::vector<uint8_t> Bytes, TWireTime At);

  void Inject(const TFault& Fault) { FFaults.Inject(Fault); }
  void Add(const TFaultRule& Rule) { FFaults.Add(Rule); }
  // No one has been at the other end of the line since At: a frame begun, a
  // reply that waits for the host's answer and every answer not yet sent
  // are given up, so the next host is answered as on a quiet line.
  void HostGone(TWireTime At);
  // Told to stop: the exchange under way goes on to its end (the host's ACK,
  // a resend its NAK asks for), but no new frame is taken, so a count made
  // once it is idle holds every command the device will ever carry out.
  void Retire() { FRetired = true; }

  // How many of the latest commands and verdicts the device remembers: a
  // device that runs for days keeps no more than that.
  static constexpr size_t kHistory = 64;

  // No reply waits for the host's answer.
  bool Idle() const { return FState == TState::Listening; }
  // The command bytes carried out, in order: the latest kHistory of them.
  const TRecentHistory<uint8_t>& Executed() const { return FExecuted; }
  // The verdicts on complete frames, in order: the latest kHistory of them.
  const TRecentHistory<TFrameVerdict>& Verdicts() const { return FVerdicts; }
  TDeviceStats Stats() const;
  TNotePath& Notes() { return FNotes; }
  const TNotePath& Notes() const { return FNotes; }
  // When the device's last scheduled byte has left.
  TWireTime LineFreeAt() const { return FTransmitter.FreeAt(); }
  // How many more of the host's bytes, sent now, would be in by Now + Ahead
  // at the line's speed; unpaced, any number.
  size_t ReceiveRoom(TWireTime Now, TWireTime Ahead) const;

 private:
  enum class TState { Listening, AwaitingHostAnswer };

  void TakeByte(uint8_t Byte, TWireTime At, std::vector<TWireBurst>& Out);
  void TakeHostAnswer(uint8_t Byte, TWireTime At, std::vector<TWireBurst>& Out);
  void Answer(std::span<const uint8_t> Frame, TWireTime At, std::vector<TWireBurst>& Out);
  void SendReply(TWireTime At, std::vector<TWireBurst>& Out);
  void EndExchange(TWireTime At, std::vector<TWireBurst>& Out);
  void Send(std::vector<uint8_t> Bytes, TWireTime At, std::vector<TWireBurst>& Out);
  std::vector<uint8_t> Noise(size_t Count);

  TVirtualDispenserConfig FConfig;
  TNotePath FNotes;
  TFaultPlan FFaults;
  TTransmitter FTransmitter;
  TWireTime FByteTime;          // one byte on the line, 0 when unpaced
  TWireTime FReceivedUntil{0};  // when the host's last byte was in
  TFrameAssembler FAssembler;
  std::mt19937 FNoise;
  TState FState = TState::Listening;
  bool FRetired = false;
  TWireTime FLastByteAt{0};
  TWireTime FSilentUntil{0};    // no byte before this is taken
  uint8_t FCommand = 0;         // the command of the latest exchange
  std::vector<uint8_t> FReply;  // the reply frame the host has not yet taken
  int FReplySends = 0;
  size_t FNaks = 0;
  size_t FRepliesSent = 0;
  size_t FRepliesTaken = 0;
  TRecentHistory<uint8_t> FExecuted{kHistory};
  TRecentHistory<TFrameVerdict> FVerdicts{kHistory};
};
