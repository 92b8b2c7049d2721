#pragma once
// TDispenser: the driver of the two-cassette note dispenser on a serial port.
// Everything it does is reported through OnMessage as a (code, text) pair;
// what each command came to is also reported as data, through OnResult.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "Clock.h"
#include "CommandResult.h"
#include "Frame.h"
#include "MessageCodes.h"
#include "SerialService.h"

using TDispenserMessageEvent = std::function<void(int32_t Code, const std::string& Text)>;
using TDispenserResultEvent = std::function<void(const TCommandResult& Result)>;

// The steps of a driver call, as a progress display names them.
enum class TDriverStep {
  OpeningPort,     // OpenPort opens and configures the port
  ReadingPort,     // ReadPort's raw read, at most 400 ms
  SendingCommand,  // the frame goes out (send Number of Of)
  AwaitingAnswer,  // the device's ACK or NAK to that send, at most 400 ms
  AwaitingReply,   // a reply attempt (attempt Number of Of) until its deadline
  SendingAck,      // the host takes a good reply
  SendingNak,      // the host asks again for a bad reply
  AwaitingQuiet,   // AwaitQuietLine's reads, each at most 400 ms
};

// One report of OnWait. Number and Of count the sends or the reply attempts
// (0 for steps that have neither). SecondsLeft is, for AwaitingReply, the time
// until the attempt's own deadline stops its reading; 0 for other steps.
struct TWaitReport {
  TDriverStep Step = TDriverStep::OpeningPort;
  int Number = 0;
  int Of = 0;
  double SecondsLeft = 0;
};
using TDispenserWaitEvent = std::function<void(const TWaitReport& Report)>;

// Why the last OpenPort failed, kept so that whoever tells the operator why
// need not open the port again (which could find it free by then).
struct TOpenFailure {
  enum class TStep {
    None,          // the last OpenPort succeeded, or none was made
    NoPortNumber,  // FPortNumber was 0
    Open,          // the serial service could not open the port; Why says why
    SetUp,         // it opened, but setting the line up failed; the log line names the step
  };
  TStep Step = TStep::None;
  TOpenError Why;
};

// What AwaitQuietLine came to.
enum class TQuietLine {
  Quiet,      // a whole read brought no byte
  StillBusy,  // every read of the bound brought bytes (a device that floods)
  Stopped,    // a stop was asked for before the line went quiet
  Gone,       // the port is closed, or its device has gone
};

class TDispenser {
 public:
  // Uses the machine's serial ports and local clock.
  TDispenser();
  // Uses the given serial service and clock, which must outlive the driver.
  TDispenser(TSerialService& Service, TClock& Clock);
  virtual ~TDispenser();
  TDispenser(const TDispenser&) = delete;
  TDispenser& operator=(const TDispenser&) = delete;

  TSerialService::THandle FHandle = TSerialService::kInvalidHandle;
  uint8_t FPortNumber = 0;
  bool FOpened = false;
  TDispenserMessageEvent OnMessage;
  // Optional: called at each step of a call and, while a reply attempt waits,
  // after every read with the time left. It changes no report and no result.
  // Called on the thread that runs the driver call.
  TDispenserWaitEvent OnWait;
  // Optional: called once as each of the seven commands ends, after its last
  // line, with what it came to. It changes no report and no result. Called
  // on the thread that runs the command; it must not raise.
  TDispenserResultEvent OnResult;
  // Optional: called as a reply is decoded, just before its result line,
  // with its figures and error cause, so that whoever shows the line has
  // them without asking the driver. Called on the thread that runs the
  // command; it must not raise.
  TDispenserResultEvent OnDecoded;
  TBuffer FCommand{};
  uint8_t FCommandLength = 0;
  TBuffer FResponse{};
  uint8_t FResponseLength = 0;
  TBuffer FData{};
  uint8_t FDataLength = 0;
  std::string FHexDump;

  // Serial link
  bool OpenPort();
  const TOpenFailure& LastOpenFailure() const { return FOpenFailure; }
  void ClosePort();
  void Notify(int32_t Code, const std::string& Text);
  void SendControl(uint8_t Value);
  void ReadPort();
  void ClearResponse();
  // Reads what the device still sends (a late answer to a frame whose
  // exchange failed) until a whole read brings no byte, more than the
  // 300 ms interval, so that the next frame does not meet it. Each read
  // that brings bytes is reported as ReadPort's is (code 1); the last
  // command's buffers stay as they are. Ends at a stop request and at a
  // device that has gone; gives up when all kQuietWaitReads reads brought
  // bytes. Raises only what OnMessage raises.
  TQuietLine AwaitQuietLine();
  // A device that missed its moment still sends at most its answer byte and
  // one reply frame (255 bytes at most) with its turnaround between them:
  // three reads take that whatever the pause, and the next must find the
  // line quiet. Bytes in that one too are a flood. At most 1.6 s.
  static constexpr int kQuietWaitReads = 4;
  // True once the open port has hung up or its device has gone: only a new
  // OpenPort can bring it back. False while no port is open. Asks the serial
  // service: never while a call runs on another thread.
  bool DeviceGone();

  // Command frames
  void BuildCommand(uint8_t Cmd, std::span<const uint8_t> Payload);
  void ClearCommand();

  // Reply exchange
  bool Transact(uint8_t ReplyLength);
  bool SendAck();
  bool SendNak();

  // Error causes
  void ReportError(uint8_t Cause);

  // Asks a command that runs to stop; safe from any thread and from a signal
  // handler. The command ends at its next look at its deadline (at most one
  // port read later, 0.4 s), sends nothing more and reports code 312. The
  // request holds for every later command until the next OpenPort.
  void RequestStop();
  bool StopRequested() const;

  // Dispenser commands
  bool GetStatus();
  bool Purge();
  bool TestLower();
  bool TestUpper();
  bool DispenseUpper(uint8_t Count);
  bool DispenseLower(uint8_t Count);
  bool DispenseUpperLower(uint8_t Upper, uint8_t Lower);
  // Runs the command Id with the counts it takes of Upper and Lower.
  bool Run(TCommandId Id, uint8_t Upper = 0, uint8_t Lower = 0);

  // What the latest command came to. Its figures and error cause are there
  // from the moment its result line is reported; its outcome once it ends.
  const TCommandResult& LastResult() const { return FResult; }

 private:
  TDispenser(std::unique_ptr<TSerialService> Service, std::unique_ptr<TClock> Clock);

  // Port steps shared by the control bytes, the raw read and the exchange;
  // each raises its failure text.
  void DiscardWaitingInput();
  void WriteAll(const uint8_t* Bytes, uint32_t Count);
  void ClearPortErrors();
  uint32_t ReadInto(uint8_t* Buffer, uint32_t Count);
  // Reads up to Count more reply bytes into FResponse after the Total that
  // came before; raises the read's failure once the port has hung up.
  uint32_t ReadReplyBytes(uint32_t Total, uint32_t Count);

  // Exchange steps
  uint8_t SendFrame(int Send);
  bool CollectReply(uint8_t ReplyLength);
  // False when a stop was asked for before the attempt's reply had come.
  bool ReadReplyAttempt(uint8_t ReplyLength, uint8_t TimeoutSeconds, int Attempt);
  bool Abandon();
  void ReportStep(TDriverStep Step, int Number = 0, int Of = 0, double SecondsLeft = 0);
  bool SendHandshake(uint8_t Value, int32_t Code, const char* Text, int32_t FailureCode);

  // The common shape of the seven commands: the count check, then port
  // guard, frame, outgoing line, exchange and the decoded reply; the typed
  // result goes to OnResult at the end.
  bool RunCommand(const TCommandRow& Row, bool CountsAccepted, std::span<const uint8_t> Payload);
  bool Exchange(const TCommandRow& Row, std::span<const uint8_t> Payload);
  void ReportDecoded(const TCommandRow& Row);
  bool RejectCount();

  std::unique_ptr<TSerialService> FOwnedService;
  std::unique_ptr<TClock> FOwnedClock;
  TSerialService& FService;
  TClock& FClock;
  TOpenFailure FOpenFailure;
  std::atomic<bool> FStopRequested{false};
  TCommandResult FResult;
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler asks for the stop");
};
