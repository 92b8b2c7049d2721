#pragma once
// TProtocolMonitor: follows a conversation between any host and the
// dispenser from the bytes each side sent and the time they came, decodes it
// into the log lines the console writes for it, and judges each side against
// the protocol with the driver's own tables and limits.
//
// The host's reply attempts end as the driver's do: at the reply's full
// length, at the host's own ACK or NAK, or at the attempt's deadline, which
// the monitor sees pass through Advance (a live monitor calls it now and then;
// Feed calls it with the chunk's time first). Not thread-safe: one feeder.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CommandResult.h"
#include "CommandTable.h"
#include "MonitorEvents.h"

// One command as the monitor saw it, from its frame to its end.
struct TExchangeRecord {
  TCommandId Command = TCommandId::Status;
  TCommandOutcome Outcome = TCommandOutcome::NoReply;
  std::optional<TMonitorTime> AckLatency;    // the frame's end to the device's ACK
  std::optional<TMonitorTime> ReplyLatency;  // the ACK to the end of the reply the host took
  std::vector<TRule> Deviations;             // flagged while it ran
};

class TProtocolMonitor {
 public:
  std::function<void(const TDecodedLine&)> OnLine;
  std::function<void(const TDeviation&)> OnDeviation;
  std::function<void(const TExchangeRecord&)> OnExchangeEnd;

  // Bytes that came From one side at At (never before an earlier chunk).
  void Feed(TSide From, TMonitorTime At, std::span<const uint8_t> Bytes);
  // Lets the time pass to At: a deadline the host waits out is seen here.
  void Advance(TMonitorTime At);
  // Ends the session at At: the command under way ends as it stands.
  void Finish(TMonitorTime At);

 private:
  enum class TState {
    Idle,
    AwaitingAnswer,      // the frame is out; the device's ACK or NAK is due
    NakReceived,         // the device asked for the frame again
    AwaitingReply,       // a reply attempt collects the device's bytes
    AwaitingHostAnswer,  // the attempt ended with bytes; the host's ACK or NAK is due
  };
  struct TExchange {
    const TCommandRow* Row = nullptr;
    std::vector<uint8_t> Frame;
    int Sends = 0;
    int Attempt = 0;
    TMonitorTime FrameEnd{0};
    TMonitorTime AckAt{0};
    TMonitorTime CalledAt{0};  // the ACK or the host's NAK that called for the reply
    TMonitorTime AttemptStart{0};
    std::chrono::seconds Allowed{0};  // the host's time for each attempt
    bool LateFlagged = false;         // the call's deadline passed with no reply
    std::vector<uint8_t> Reply;
    TMonitorTime ReplyLastByte{0};
    TExchangeRecord Record;
  };

  void HostByte(uint8_t Byte, TMonitorTime At);
  void DeviceByte(uint8_t Byte, TMonitorTime At);
  void HostFrame(TMonitorTime At);
  void SendAgain(TMonitorTime At);
  void HostAnswer(uint8_t Byte, TMonitorTime At);
  void DeviceAnswer(uint8_t Byte, TMonitorTime At);
  void ReplyByte(uint8_t Byte, TMonitorTime At);
  void CloseAttempt(TMonitorTime At);
  void TakeReply(TMonitorTime At);
  void ExpectReply(TMonitorTime At, uint8_t TimeoutSeconds);
  void EndExchange(TCommandOutcome Outcome);
  void Unframed(TSide From, uint8_t Byte, TMonitorTime At);
  void FlushUnframed();

  void Emit(TSide From, TMonitorTime At, int32_t Code, std::string Text);
  void Flag(TSide By, TMonitorTime At, TRule Rule, std::string Words);

  TState FState = TState::Idle;
  std::optional<TExchange> FExchange;
  std::vector<uint8_t> FHostFrame;  // a command frame coming in
  // The bytes of a run that makes no frame, with the side and time of its first byte.
  std::vector<uint8_t> FUnframed;
  TSide FUnframedFrom = TSide::Host;
  TMonitorTime FUnframedAt{0};
  // The frame whose answer the host gave up waiting for, and when it ended.
  std::optional<TMonitorTime> FAnswerMissed;
  bool FRepliesExhausted = false;  // the host NAKed the last attempt of the last command
  // The frame the device NAKed on its last send, until the host's next frame:
  // sent again at once, it is one send more of the same command.
  struct TNakedFrame {
    std::vector<uint8_t> Frame;
    int Sends = 0;
    TMonitorTime At{0};
  };
  std::optional<TNakedFrame> FNaked;
  TMonitorTime FNow{0};
};
