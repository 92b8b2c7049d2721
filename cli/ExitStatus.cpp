/*
 * Turns a command's outcome into the number the process exits with, and words the two --help
 * sections about it. ExitStatusOf maps one outcome; Graver reduces two statuses to one by the
 * ranks in Gravity. OutcomesHelp takes the statuses it prints from ExitStatusOf and so follows the
 * mapping, whereas ExitStatusHelp is fixed text that has to be changed by hand along with the
 * constants.
 */
#include "ExitStatus.h"

#include <optional>
#include <string>

#include "Translate.h"

namespace {

// The rank differs from the status number: a stopped journal is status 5 but ranks 1, below a
// device error, which is status 1 but ranks 2. Good, usage and interrupted all fall to 0.
int Gravity(int Status) {
  switch (Status) {
    case ExitStatus::kPortNotOpened: return 4;
    case ExitStatus::kExchangeFailed: return 3;
    case ExitStatus::kDeviceError: return 2;
    case ExitStatus::kJournalStopped: return 1;
    default: return 0;
  }
}

}  // namespace

int ExitStatusOf(TOutcome Outcome) {
  switch (Outcome) {
    case TOutcome::Good: return ExitStatus::kGood;
    case TOutcome::DeviceError: return ExitStatus::kDeviceError;
    case TOutcome::NoReply:
    case TOutcome::ShortReply:
    case TOutcome::PortFailure: return ExitStatus::kExchangeFailed;
    case TOutcome::Stopped: return ExitStatus::kInterrupted;
  }
  // Reached only by a value outside the cases above; it counts as a failed exchange, so it cannot
  // pass for success.
  return ExitStatus::kExchangeFailed;
}

std::string OutcomesHelp() {
  // Each kind with the ways a command comes to it, in the words the window
  // and standard error say them.
  constexpr TCommandOutcome kEnds[] = {TCommandOutcome::Good,          TCommandOutcome::DeviceError,
                                       TCommandOutcome::NoReply,       TCommandOutcome::NakToEverySend,
                                       TCommandOutcome::UnknownAnswer, TCommandOutcome::CountRejected,
                                       TCommandOutcome::ShortReply,    TCommandOutcome::Failed,
                                       TCommandOutcome::DeviceGone,    TCommandOutcome::Stopped};
  std::string Text = Tr("Outcomes (a command's \"outcome\" with --json; a burn-in counts the failed ones):\n");
  std::optional<TOutcome> Kind;
  for (TCommandOutcome End : kEnds) {
    // Compares with the entry before, so ends of one kind must stand together in kEnds, or the
    // kind's name is printed twice. Kind starts empty, which makes the first entry differ.
    const bool First = OutcomeOf(End) != Kind;
    Kind = OutcomeOf(End);
    std::string Name = First ? OutcomeName(*Kind) : "";
    Name.resize(14, ' ');
    const std::string Words = CommandEndText(End);
    Text += "  " + Name + (First ? Tr("{1} (exit {2})", {Words, std::to_string(ExitStatusOf(*Kind))}) : Words) + "\n";
  }
  return Text;
}

// A tie keeps First: Graver(5, 1) gives 1, but Graver(0, 130) gives 0, as both rank 0.
int Graver(int First, int Second) { return Gravity(Second) > Gravity(First) ? Second : First; }

std::string ExitStatusHelp() {
  return Tr(R"(Exit status:
  0    every exchange succeeded and the device reported no error cause
       ("110 : Error couse: Good" is none)
  1    the device reported an error cause (codes 111 to 136)
  2    the command line is wrong
  3    an exchange failed: no reply was accepted, a reply was too short for
       its figures, or the port failed under a command or lost its device;
       or a burn-in port was cut short before any command came to an end
  4    a port could not be opened (the reason is on standard error)
  5    a burn-in's journal stopped (a full disk, say): the summary is whole,
       the journal is not; only when nothing above happened
  130  stopped by Ctrl+C
)");
}
