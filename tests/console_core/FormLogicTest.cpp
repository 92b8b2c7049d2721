// The handlers' order of actions, the two states, the controls held while a
// command runs, and the status line, through a view that records what the
// logic asks of it and a real driver on the virtual line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormLogic.h"
#include "LineDispenser.h"
#include "TemporaryConfigHome.h"

namespace {

using TEnabledSet = std::map<TFormControl, bool>;

// Asks EnabledIn about each control in kFormControls, so a comparison with the result also covers
// the controls a handler should have left alone.
TEnabledSet EnabledSetOf(TFormState State) {
  TEnabledSet Set;
  for (const TFormControl Control : kFormControls) Set[Control] = EnabledIn(State, Control);
  return Set;
}

// A window as the logic sees it: field texts to read, and a record of every
// change it was asked for.
class TRecordingView final : public TFormView {
 public:
  std::map<TFormControl, std::string> Texts{
      {TFormControl::EditComPort, "3"}, {TFormControl::EditUpper, "0"}, {TFormControl::EditLower, "0"}};
  // Has to start as a full set: SetEnabled adds only what the logic changes, and a control it
  // never touched would otherwise be missing when the whole map is compared.
  TEnabledSet Enabled = EnabledSetOf(TFormState::PortClosed);
  // The enabled changes, in order, since the last driver call ended.
  std::vector<TEnabledChange> ChangesAfterCall;
  // A copy of Enabled from the moment the last driver call began, the only trace of the controls
  // held while it ran.
  TEnabledSet EnabledDuringCall;
  // Focus steps and driver calls share one list, so that their order can be checked against each
  // other.
  std::vector<std::string> FocusSteps;
  std::vector<std::string> Status;
  int Calls = 0;

  // A control without a text here raises std::out_of_range. That is no runtime_error, so RaisedBy
  // lets it through and the test fails.
  std::string FieldText(TFormControl Field) const override { return Texts.at(Field); }
  void SetEnabled(TFormControl Control, bool On) override {
    Enabled[Control] = On;
    ChangesAfterCall.push_back({Control, On});
  }
  void RememberFocus() override { FocusSteps.push_back("kept"); }
  void RestoreFocus() override { FocusSteps.push_back("given back"); }
  void Focus(TFormControl Control) override {
    FocusSteps.push_back(Control == TFormControl::ButtonComPort ? "on Init" : "elsewhere");
  }
  // Runs the call at once, before returning. The copy of Enabled is taken and the change list
  // cleared just before it, so the changes that held the controls are dropped from the list and
  // those made from here on are kept.
  void RunDriverCall(const std::function<void()>& Call) override {
    ++Calls;
    EnabledDuringCall = Enabled;
    FocusSteps.push_back("call");
    ChangesAfterCall.clear();
    Call();
  }
  void ShowStatus(const std::string& Text) override { Status.push_back(Text); }
};

class FormLogic : public testing::Test {
 protected:
  FormLogic() {
    // Ports the tests do not open on the line lead nowhere on this machine.
    for (unsigned Port : {3u, 255u}) ConfigHome.MapPort(Port, ConfigHome.Root() + "/no-such-device");
    Logic.FormCreate(Driver, Journal, {});
  }

  // Init with the field's own "3" opens COM3. A failed ASSERT_EQ leaves only this helper: the
  // calling test is marked as failed but runs on.
  void Open() {
    Logic.ButtonComPortClick();
    ASSERT_EQ(Logic.State(), TFormState::PortOpen);
  }
  // The command frame's command byte and payload, as the device got it.
  std::string LastFrame() const {
    // Goes from the newest write to the oldest and takes the first that starts with 0x04 and has
    // at least six bytes. Three bytes are cut from the front and two from the back, so a six-byte
    // write leaves one character, such as the "F" of Status.
    for (auto Write = Line.Writes().rbegin(); Write != Line.Writes().rend(); ++Write)
      if (Write->Bytes.size() >= 6 && Write->Bytes.front() == 0x04)
        return std::string(Write->Bytes.begin() + 3, Write->Bytes.end() - 2);
    // No such write gives an empty string, which is what the rows with a failed conversion expect.
    return {};
  }
  std::string JournalText() const {
    std::ifstream File(Journal.Path());
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
  }
  // Takes the handler as a member pointer, so that a table row can name the button to press.
  // Returns the text of the runtime_error it raised, or an empty string when it returned normally;
  // exceptions of other kinds pass through.
  std::string RaisedBy(void (TFormLogic::*Handler)()) {
    try {
      (Logic.*Handler)();
    } catch (const std::runtime_error& Error) {
      return Error.what();
    }
    return {};
  }

  // The order of these members matters, as each is built from earlier ones: the journal's path
  // needs ConfigHome, the line takes the device, the driver the line and the logic the view. They
  // are destroyed in reverse, so none outlives what it refers to.
  TTemporaryConfigHome ConfigHome;
  TJournal Journal{ConfigHome.Root() + "/journal", "kesmar-console"};
  TLineDispenser Device;
  TVirtualLine Line{&Device};
  TDispenser Driver{Line, Line};
  TRecordingView View;
  TFormLogic Logic{View};
};

TEST_F(FormLogic, InitStoresTheLowByteOpensAndEntersThePortOpenStateInOrder) {
  // 259 is 256 + 3, so its low byte is 3 and COM3 is opened.
  View.Texts[TFormControl::EditComPort] = "259";
  Logic.ButtonComPortClick();
  EXPECT_EQ(Driver.FPortNumber, 3);
  EXPECT_EQ(Line.OpenedName(), "Com3:");
  EXPECT_EQ(Logic.State(), TFormState::PortOpen);
  // Back to the closed state's set after the call, then the eleven changes of Init.
  std::vector<TEnabledChange> Expected;
  for (const TFormControl Control : kFormControls)
    Expected.push_back({Control, EnabledIn(TFormState::PortClosed, Control)});
  // The comparison minds order and repeats: a control set both by the return to the closed set and
  // by Init's own changes must be listed twice.
  Expected.insert(Expected.end(), kEnterPortOpen.begin(), kEnterPortOpen.end());
  EXPECT_EQ(View.ChangesAfterCall, Expected);
  EXPECT_EQ(View.Enabled, EnabledSetOf(TFormState::PortOpen));
}

TEST_F(FormLogic, InitThatDoesNotConvertTouchesNothing) {
  // A number that neither the field nor its default text could give: finding it afterwards shows
  // that the conversion failed before anything was stored.
  Driver.FPortNumber = 9;
  View.Texts[TFormControl::EditComPort] = "COM2";
  EXPECT_EQ(RaisedBy(&TFormLogic::ButtonComPortClick), "''COM2'' is not a valid integer value");
  EXPECT_EQ(View.Calls, 0);
  EXPECT_EQ(Driver.FPortNumber, 9);
  EXPECT_TRUE(View.ChangesAfterCall.empty());
  EXPECT_EQ(View.Enabled, EnabledSetOf(TFormState::PortClosed));
}

TEST_F(FormLogic, FailedInitStaysInThePortClosedState) {
  // 256 converts, but its low byte is 0. So the driver is called once, unlike with a text that
  // does not convert, and it is port number 0 that fails.
  View.Texts[TFormControl::EditComPort] = "256";
  Logic.ButtonComPortClick();
  EXPECT_EQ(View.Calls, 1);
  EXPECT_EQ(Logic.State(), TFormState::PortClosed);
  EXPECT_EQ(View.Enabled, EnabledSetOf(TFormState::PortClosed));
  EXPECT_FALSE(Line.IsOpen());
  EXPECT_EQ(View.Status.back(), "Init failed: 0 is no COM port number");
}

// Upper and Lower are typed into the fields before the handler runs. Of Raised and Frame exactly
// one is filled in each row: either the conversion fails or a frame goes out.
struct TCountCase {
  const char* Name;
  void (TFormLogic::*Handler)();
  std::string Upper, Lower;
  std::string Raised;  // empty: the frame below went out
  std::string Frame;
};

// An "x" stands in a field the handler must not read: UpperDisp with "5" and "x" still sends E05.
// Counts go out as two digits, upper before lower, so 3 and 7 make V0307. With both fields bad the
// message names the lower one, since it is converted first. An empty field is quoted like any
// other text, which gives four quotes in a row.
const TCountCase kCounts[] = {
    {"UpperDispFromTheUpperField", &TFormLogic::ButtonUpperDispenseClick, "5", "x", "", "E05"},
    {"LowerDispFromTheLowerField", &TFormLogic::ButtonLowerDispenseClick, "x", "12", "", "U12"},
    {"UpperLowerPassesUpperThenLower", &TFormLogic::ButtonUpperLowerClick, "3", "7", "", "V0307"},
    {"UpperLowerConvertsTheLowerFieldFirst", &TFormLogic::ButtonUpperLowerClick, "up", "lo",
     "''lo'' is not a valid integer value", ""},
    {"UpperLowerThenTheUpperField", &TFormLogic::ButtonUpperLowerClick, "up", "7",
     "''up'' is not a valid integer value", ""},
    {"EmptyCount", &TFormLogic::ButtonUpperDispenseClick, "", "1", "'''' is not a valid integer value", ""},
    {"StatusReadsNoField", &TFormLogic::ButtonStatusClick, "", "", "", "F"},
    {"PurgeReadsNoField", &TFormLogic::ButtonPurgeClick, "", "", "", "D"},
    {"UpperTest", &TFormLogic::ButtonUpperTestClick, "", "", "", "v"},
    {"LowerTest", &TFormLogic::ButtonLowerTestClick, "", "", "", "w"},
};

class CountFields : public FormLogic, public testing::WithParamInterface<TCountCase> {};

TEST_P(CountFields, AreConvertedInOrderBeforeTheOneDriverCall) {
  const TCountCase& Row = GetParam();
  Open();
  // Open has already made a driver call, so only the difference is checked: one call when the
  // frame went out, none when a conversion raised.
  const int CallsBefore = View.Calls;
  View.Texts[TFormControl::EditUpper] = Row.Upper;
  View.Texts[TFormControl::EditLower] = Row.Lower;
  EXPECT_EQ(RaisedBy(Row.Handler), Row.Raised);
  EXPECT_EQ(View.Calls - CallsBefore, Row.Raised.empty() ? 1 : 0);
  EXPECT_EQ(LastFrame(), Row.Frame);
  EXPECT_EQ(View.Enabled, EnabledSetOf(TFormState::PortOpen));
}

INSTANTIATE_TEST_SUITE_P(Handlers, CountFields, testing::ValuesIn(kCounts),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Arrange prepares a fault on the line and may be empty. Raised is the text that must leave the
// handler; it stays empty for a failure that the handler does not raise, as in FailedInit and
// FailedStatus.
struct THeldCase {
  const char* Name;
  void (TFormLogic::*Handler)();
  bool OpenFirst;
  std::function<void(TVirtualLine&)> Arrange;
  std::string Raised;
};

// The rows cover the ways a call can end: well, with a failure that is not raised, and with an
// exception. The controls and the focus have to come back after each of them.
const THeldCase kHeld[] = {
    {"Init", &TFormLogic::ButtonComPortClick, false, nullptr, ""},
    {"FailedInit", &TFormLogic::ButtonComPortClick, false, [](TVirtualLine& L) { L.FailNext(TLineOperation::Open); },
     ""},
    {"Status", &TFormLogic::ButtonStatusClick, true, nullptr, ""},
    {"FailedStatus", &TFormLogic::ButtonStatusClick, true, [](TVirtualLine& L) { L.FailNext(TLineOperation::Write); },
     ""},
    {"ReadPortThatRaises", &TFormLogic::ButtonReadPortClick, true,
     [](TVirtualLine& L) { L.FailNext(TLineOperation::Read); }, "Не удалось прочитать ответ из порта"},
};

class HeldControls : public FormLogic, public testing::WithParamInterface<THeldCase> {};

TEST_P(HeldControls, LookDisabledDuringTheCallAndComeBackToTheStatesSet) {
  const THeldCase& Row = GetParam();
  if (Row.OpenFirst) Open();
  // Comes after Open, so that the fault meets the handler under test and not the Init that
  // prepares the port.
  if (Row.Arrange) Row.Arrange(Line);
  // Open leaves its own three steps in the list; without this they would stand before the
  // handler's.
  View.FocusSteps.clear();
  EXPECT_EQ(RaisedBy(Row.Handler), Row.Raised);
  TEnabledSet Held;
  // The message memo is the one control that stays enabled while a call runs.
  for (const TFormControl Control : kFormControls) Held[Control] = Control == TFormControl::MemoMessages;
  EXPECT_EQ(View.EnabledDuringCall, Held);
  // The state is asked after the handler has run, because Init may have changed it.
  EXPECT_EQ(View.Enabled, EnabledSetOf(Logic.State()));
  EXPECT_EQ(View.FocusSteps, (std::vector<std::string>{"kept", "call", "given back"}));
}

INSTANTIATE_TEST_SUITE_P(Handlers, HeldControls, testing::ValuesIn(kHeld),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FormLogic, StatusLineCountsDownEachReplyAttemptOfASilentDevice) {
  Open();
  Device.Inject(TFault::SilentAfterAcks(1));
  // Drops what Open showed, so that the first texts checked by position below belong to this
  // command.
  View.Status.clear();
  Logic.ButtonStatusClick();
  // Each attempt's figures, in the order shown.
  std::map<int, std::vector<int>> Left;
  // The first group is the attempt and the second its seconds left. The whole text must match, so
  // the texts of the other steps are passed over.
  const std::regex Waiting("Status: waiting for the reply, attempt (\\d) of 3, (\\d+) s left");
  for (const std::string& Text : View.Status) {
    std::smatch Match;
    if (std::regex_match(Text, Match, Waiting)) Left[std::stoi(Match[1])].push_back(std::stoi(Match[2]));
  }
  // Stops the test here if an attempt showed no countdown or a fourth one was made.
  ASSERT_EQ(Left.size(), 3u);
  for (auto& [Attempt, Seconds] : Left) {
    // Every whole second from 61 down to 1 is shown, never going back up.
    EXPECT_TRUE(std::is_sorted(Seconds.rbegin(), Seconds.rend())) << "attempt " << Attempt;
    // The same second may be shown several times in a row; repeats are cut to one. unique joins
    // only neighbours, which is enough for a list that never rises.
    Seconds.erase(std::unique(Seconds.begin(), Seconds.end()), Seconds.end());
    std::vector<int> Countdown(61);
    // Fills in 61, 60 and so on: index 0 holds 61 and index 60 holds 1.
    for (int Second = 0; Second < 61; ++Second) Countdown[Second] = 61 - Second;
    EXPECT_EQ(Seconds, Countdown) << "attempt " << Attempt;
  }
  EXPECT_EQ(View.Status.front(), "Status: starting");
  EXPECT_EQ(View.Status[1], "Status: sending the command, send 1 of 3");
  EXPECT_EQ(View.Status[2], "Status: waiting for the answer to send 1 of 3");
  EXPECT_EQ(View.Status.back(), "Status: no good reply after 3 attempts");
}

// The driver's own outcome reaches the status line, and the next command
// that ends well gives the port back.
struct TEndCase {
  const char* Name;
  // Empty where the outcome needs no fault from the device, as with a count that is refused before
  // anything is sent.
  std::optional<TFault> Fault;
  void (TFormLogic::*Handler)();
  std::string Text;
};

// NakFrames(3) spoils all three sends of one command, while a single odd answer is enough to end
// one. CountRejected relies on the upper field's default "0": it converts, so the driver is
// called, and the refusal comes from there.
const TEndCase kEnds[] = {
    {"Good", std::nullopt, &TFormLogic::ButtonStatusClick, "COM3 open"},
    {"NakToEverySend", TFault::NakFrames(3), &TFormLogic::ButtonPurgeClick,
     "Purge: the dispenser answered NAK three times"},
    {"UnknownAnswer", TFault::OddAnswers(1), &TFormLogic::ButtonStatusClick,
     "Status: the dispenser did not answer the command with ACK or NAK"},
    {"CountRejected", std::nullopt, &TFormLogic::ButtonUpperDispenseClick,
     "UpperDisp: the note count was refused; nothing was sent"},
};

class FormLogicEnd : public FormLogic, public testing::WithParamInterface<TEndCase> {};

TEST_P(FormLogicEnd, StatusLineSaysHowTheCommandEndedUntilTheNext) {
  Open();
  if (GetParam().Fault) Device.Inject(*GetParam().Fault);
  (Logic.*GetParam().Handler)();
  EXPECT_EQ(View.Status.back(), GetParam().Text);
  // The fault was used up by the first command, so this one ends well and the port's text replaces
  // the outcome.
  Logic.ButtonStatusClick();
  EXPECT_EQ(View.Status.back(), "COM3 open");
}

INSTANTIATE_TEST_SUITE_P(FormLogic, FormLogicEnd, testing::ValuesIn(kEnds),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FormLogic, NoticeShowsUntilTheNextCommand) {
  Open();
  Logic.ShowNotice("The journal stopped: disk full");
  EXPECT_EQ(View.Status.back(), "The journal stopped: disk full");
  // Purge ends well here, so what takes the notice's place is the port's text and not an outcome.
  Logic.ButtonPurgeClick();
  EXPECT_EQ(View.Status.back(), "COM3 open");
}

// The device goes away while a command waits for its reply, or between two
// commands: either way the port is closed, the window is back in its state
// before "Init", and the status line and the journal say so.
struct TGoneCase {
  const char* Name;
  bool DuringCommand;
};

const TGoneCase kGone[] = {{"DuringTheReplyWait", true}, {"BetweenCommandsSeenByTheWatch", false}};

class DeviceGone : public FormLogic, public testing::WithParamInterface<TGoneCase> {};

TEST_P(DeviceGone, ClosesThePortAndGoesBackToTheStateBeforeInit) {
  using namespace std::chrono_literals;
  Open();
  if (GetParam().DuringCommand) {
    Device.Inject(TFault::SilentAfterAcks(1));
    // The time is the virtual line's own, and the hang-up falls 5 s from now, well inside the 61 s
    // a reply is waited for. It has to be set beforehand, because the click returns only once the
    // command has ended.
    Line.HangUpAt(Line.Elapsed() + 5s);
    Logic.ButtonStatusClick();
    // The command ended with the read that saw the hang-up.
    EXPECT_LT(Line.Elapsed(), 10s);
  } else {
    Logic.WatchDevice();
    EXPECT_EQ(Logic.State(), TFormState::PortOpen) << "a device that is there is left alone";
    // A hang-up set for the present moment is already due, so the next look finds the device gone
    // with no command running.
    Line.HangUpAt(Line.Elapsed());
    Logic.WatchDevice();
  }
  EXPECT_FALSE(Line.IsOpen());
  EXPECT_FALSE(Driver.FOpened);
  EXPECT_EQ(Logic.State(), TFormState::PortClosed);
  EXPECT_EQ(View.Enabled, EnabledSetOf(TFormState::PortClosed));
  EXPECT_EQ(View.FocusSteps.back(), "on Init") << "the next key goes to Init, not into a count";
  EXPECT_EQ(View.Status.back(), "COM3 open: the device is gone; plug it back in and press Init");
  EXPECT_NE(JournalText().find(" # COM3: the device is gone (the port hung up), the port is closed\n"),
            std::string::npos)
      << JournalText();
  // Said once: the watch that follows finds no open port to look at.
  const size_t Shown = View.Status.size();
  Logic.WatchDevice();
  EXPECT_EQ(View.Status.size(), Shown);
}

// The raw read on a device that has gone fails in the error box; the journal
// keeps why, as the command line's does, before the port is closed.
TEST_F(FormLogic, AReadPortThatFailsOnAGoneDeviceIsInTheJournal) {
  Open();
  Line.HangUpAt(Line.Elapsed());
  // The handler raises and also closes the port: the state checked below has already changed when
  // the error arrives here.
  const std::string Raised = RaisedBy(&TFormLogic::ButtonReadPortClick);
  ASSERT_FALSE(Raised.empty()) << "the read on a port that hung up did not fail";
  EXPECT_EQ(Logic.State(), TFormState::PortClosed);
  const std::string Text = JournalText();
  // Built from the raised text, so the error box and the journal must give the same reason word
  // for word.
  const size_t Failed = Text.find(" # read failed: " + Raised + "\n");
  ASSERT_NE(Failed, std::string::npos) << Text;
  // Searching from Failed onwards requires the closing of the port to be written after the failed
  // read, not before it.
  EXPECT_NE(Text.find(" # COM3: the device is gone (the port hung up), the port is closed\n", Failed),
            std::string::npos)
      << Text;
}

INSTANTIATE_TEST_SUITE_P(Port, DeviceGone, testing::ValuesIn(kGone),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
