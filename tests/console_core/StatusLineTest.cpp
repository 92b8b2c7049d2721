// The status line's texts: the port between commands, the step and the time
// left while one runs, how a failed command ended and a notice until the next
// command.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Language.h"
#include "StatusLine.h"

namespace {

// The defaults are for steps whose text has no such figure: SendingNak shows none at all, and
// SendingCommand and AwaitingAnswer show no seconds.
TWaitReport Step(TDriverStep Step, int Number = 0, int Of = 0, double SecondsLeft = 0) {
  return {Step, Number, Of, SecondsLeft};
}

// The start that many rows share: port 2 with its device path reads "COM2 → /dev/pts/3". Its
// signature fits Events, so the PortOpen row uses it directly.
void OpenedOnPts3(TStatusLine& Line) { Line.PortOpened(2, "/dev/pts/3"); }

// Events are played in order on a new line, and Text is what it says after the last of them.
struct TStatusCase {
  const char* Name;
  std::function<void(TStatusLine&)> Events;
  std::string Text;
};

const TStatusCase kStatus[] = {
    {"AtStart", [](TStatusLine&) {}, "Port: not open"},
    {"PortOpen", OpenedOnPts3, "COM2 → /dev/pts/3"},
    {"InitFailed", [](TStatusLine& L) { L.PortFailed("COM7 leads to no device"); },
     "Init failed: COM7 leads to no device"},
    {"DeviceGone",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.PortGone();
     },
     "COM2 → /dev/pts/3: the device is gone; plug it back in and press Init"},
    {"DeviceGoneDuringACommandStandsForItsStep",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       L.PortGone();
       // A step reported after the loss must not bring the waiting text back: while the command
       // runs, the line goes on saying that the device is gone.
       L.CommandStep(Step(TDriverStep::AwaitingReply, 1, 3, 40));
     },
     "Status: the device is gone"},
    {"DeviceGoneOnceTheCommandEnded",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       L.PortGone();
       // The end of the command does not clear the loss. The port's name now replaces the caption,
       // and the advice to plug in and press Init appears.
       L.CommandEnded();
     },
     "COM2 → /dev/pts/3: the device is gone; plug it back in and press Init"},
    {"NextCommandAfterTheLossShowsItsStep",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       L.PortGone();
       L.CommandEnded();
       // A new command takes the place of the loss at once, so that Init can show its steps while
       // the user tries again.
       L.CommandStarted("Init");
     },
     "Init: starting"},
    {"CommandBeforeItsFirstStep", [](TStatusLine& L) { L.CommandStarted("Status"); }, "Status: starting"},
    {"Sending",
     [](TStatusLine& L) {
       L.CommandStarted("Purge");
       L.CommandStep(Step(TDriverStep::SendingCommand, 2, 3));
     },
     "Purge: sending the command, send 2 of 3"},
    {"AwaitingAnswer",
     [](TStatusLine& L) {
       L.CommandStarted("Purge");
       L.CommandStep(Step(TDriverStep::AwaitingAnswer, 1, 3));
     },
     "Purge: waiting for the answer to send 1 of 3"},
    {"AwaitingReplyRoundsUp",
     [](TStatusLine& L) {
       L.CommandStarted("Status");
       // Seconds are rounded up, so 44.2 shows as 45.
       L.CommandStep(Step(TDriverStep::AwaitingReply, 2, 3, 44.2));
     },
     "Status: waiting for the reply, attempt 2 of 3, 45 s left"},
    {"AwaitingReplyLastFractionIsOneSecond",
     [](TStatusLine& L) {
       L.CommandStarted("Status");
       // Even 0.001 s rounds up to 1, so the line does not show 0 while there is time left.
       L.CommandStep(Step(TDriverStep::AwaitingReply, 3, 3, 0.001));
     },
     "Status: waiting for the reply, attempt 3 of 3, 1 s left"},
    {"BadReply",
     [](TStatusLine& L) {
       L.CommandStarted("UpperDisp");
       L.CommandStep(Step(TDriverStep::SendingNak));
     },
     "UpperDisp: reply damaged, asking for it again"},
    {"CommandEndedShowsThePortAgain",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       L.CommandStep(Step(TDriverStep::AwaitingReply, 1, 3, 61));
       // The step and its 61 s go with the command; nothing of them may stay beside the port's
       // text.
       L.CommandEnded();
     },
     "COM2 → /dev/pts/3"},
    {"NoticeInPlaceOfThePort",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.Notice("The journal stopped: disk full");
     },
     "The journal stopped: disk full"},
    {"NoticeGoneOnceTheNextCommandBegins",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.Notice("The journal stopped: disk full");
       L.CommandStarted("Status");
       // The notice does not come back when the command ends, though it was shown before the
       // command began.
       L.CommandEnded();
     },
     "COM2 → /dev/pts/3"},
    {"JournalStoppedSaysWhyThenStaysMarked", [](TStatusLine& L) { L.JournalStopped("disk full"); },
     "Journal stopped: disk full"},
    {"JournalStoppedMarkOutlivesTheNextCommands",
     [](TStatusLine& L) {
       // The reason is shown only until the first command. The short mark "No journal" then stays
       // in front of the port's text, here through two commands and the opening of a port.
       L.JournalStopped("disk full");
       L.CommandStarted("Init");
       L.CommandEnded();
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       L.CommandEnded();
     },
     "No journal · COM2 → /dev/pts/3"},
    {"FailedCommandInPlaceOfThePort",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Purge");
       L.CommandEnded(TCommandOutcome::NakToEverySend);
     },
     "Purge: the dispenser answered NAK three times"},
    {"FailedCommandGoneOnceTheNextCommandBegins",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Purge");
       L.CommandEnded(TCommandOutcome::NoReply);
       // The start alone removes the failed outcome, before the new command has any result of its
       // own.
       L.CommandStarted("Status");
     },
     "Status: starting"},
    {"GoodCommandAfterAFailedOneShowsThePort",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Purge");
       L.CommandEnded(TCommandOutcome::NoReply);
       L.CommandStarted("Status");
       // A good end has no text of its own, so the line falls back to the port and the earlier
       // NoReply does not return.
       L.CommandEnded(TCommandOutcome::Good);
     },
     "COM2 → /dev/pts/3"},
    {"NoticeAfterAFailedCommandTakesItsPlace",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Purge");
       L.CommandEnded(TCommandOutcome::NoReply);
       // A notice and an outcome compete for the same place and the later one wins, here the
       // notice.
       L.Notice("The journal stopped: disk full");
     },
     "The journal stopped: disk full"},
    {"FailedCommandAfterANoticeTakesItsPlace",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.Notice("The journal stopped: disk full");
       L.CommandStarted("Purge");
       // The same two in the other order: now the outcome is the later one and stands.
       L.CommandEnded(TCommandOutcome::NoReply);
     },
     "Purge: no good reply after 3 attempts"},
    {"JournalMarkStandsBeforeAFailedCommand",
     [](TStatusLine& L) {
       L.JournalStopped("disk full");
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       // The mark goes before an outcome just as it goes before the port's text, joined by the
       // same middle dot.
       L.CommandEnded(TCommandOutcome::DeviceError);
     },
     "No journal · Status: the dispenser reported an error cause"},
    {"DeviceGoneAtTheEndSaysWhatToDoInsteadOfTheOutcome",
     [](TStatusLine& L) {
       OpenedOnPts3(L);
       L.CommandStarted("Status");
       L.CommandEnded(TCommandOutcome::DeviceGone);
       // The loss is told after the command has ended with DeviceGone. It replaces that outcome,
       // because its text tells the user what to do next.
       L.PortGone();
     },
     "COM2 → /dev/pts/3: the device is gone; plug it back in and press Init"},
    {"JournalStoppedGivesWayToTheRunningCommand",
     [](TStatusLine& L) {
       L.JournalStopped("disk full");
       // While a command runs its text stands alone, without the journal's reason or its mark.
       L.CommandStarted("Status");
     },
     "Status: starting"},
};

class StatusText : public testing::TestWithParam<TStatusCase> {};

TEST_P(StatusText, SaysWhatTheConsoleIsDoing) {
  // Each row gets a line of its own, so no port, notice or mark is carried over from another row.
  TStatusLine Line;
  GetParam().Events(Line);
  EXPECT_EQ(Line.Text(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(StatusLine, StatusText, testing::ValuesIn(kStatus),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// How a command ended, said between commands with the command's caption.
struct TOutcomeCase {
  const char* Name;
  TCommandOutcome Outcome;
  std::string Text;
};

// The events are the same in each row, so only the outcome makes the difference. Good gives the
// port's text back; the others give the command's caption and a sentence.
const TOutcomeCase kOutcomes[] = {
    {"Good", TCommandOutcome::Good, "COM2 → /dev/pts/3"},
    {"DeviceError", TCommandOutcome::DeviceError, "UpperDisp: the dispenser reported an error cause"},
    {"ShortReply", TCommandOutcome::ShortReply, "UpperDisp: the reply was too short for its figures"},
    {"CountRejected", TCommandOutcome::CountRejected, "UpperDisp: the note count was refused; nothing was sent"},
    {"NakToEverySend", TCommandOutcome::NakToEverySend, "UpperDisp: the dispenser answered NAK three times"},
    {"UnknownAnswer", TCommandOutcome::UnknownAnswer,
     "UpperDisp: the dispenser did not answer the command with ACK or NAK"},
    {"NoReply", TCommandOutcome::NoReply, "UpperDisp: no good reply after 3 attempts"},
    {"Failed", TCommandOutcome::Failed, "UpperDisp: the port failed"},
    {"DeviceGone", TCommandOutcome::DeviceGone, "UpperDisp: the device is gone"},
    {"Stopped", TCommandOutcome::Stopped, "UpperDisp: stopped before its reply came"},
};

class OutcomeText : public testing::TestWithParam<TOutcomeCase> {};

TEST_P(OutcomeText, SaysHowTheCommandEndedUntilTheNextOne) {
  TStatusLine Line;
  OpenedOnPts3(Line);
  Line.CommandStarted("UpperDisp");
  // Leaves a countdown showing, the last attempt with 1 s left, so that the check also proves that
  // the end of the command replaces it.
  Line.CommandStep(Step(TDriverStep::AwaitingReply, 3, 3, 1));
  Line.CommandEnded(GetParam().Outcome);
  EXPECT_EQ(Line.Text(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(StatusLine, OutcomeText, testing::ValuesIn(kOutcomes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The whole line in Russian once the program has chosen it: the caption and
// the port's name stay as the window shows them.
TEST(StatusLineInRussian, SaysHowTheCommandEndedInRussian) {
  // Each text is taken while Russian is on and compared only after English is back, so the tests
  // that run later do not inherit the language.
  UseLanguage(TLanguage::Russian);
  TStatusLine Line;
  const std::string NotOpen = Line.Text();
  // An empty device path leaves out the arrow: the line says that COM2 is open instead of where it
  // leads.
  Line.PortOpened(2, "");
  const std::string Opened = Line.Text();
  // The reason appears in none of the texts checked: the command started next covers it, and after
  // that only the mark is left.
  Line.JournalStopped("disk full");
  Line.CommandStarted("Status");
  const std::string Starting = Line.Text();
  Line.CommandEnded(TCommandOutcome::NoReply);
  const std::string Ended = Line.Text();
  UseLanguage(TLanguage::English);
  EXPECT_EQ(NotOpen, "Порт: не открыт");
  EXPECT_EQ(Opened, "COM2 открыт");
  EXPECT_EQ(Starting, "Status: запуск");
  EXPECT_EQ(Ended, "Журнал не ведётся · Status: нет правильного ответа после 3 попыток");
}

}  // namespace
