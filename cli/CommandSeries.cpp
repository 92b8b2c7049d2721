#include "CommandSeries.h"

#include "ComPortName.h"
#include "JudgedCommand.h"
#include "Translate.h"

namespace {

// The exchange went wrong part way: its frame may have been carried out and
// its answer may still come. A device error or a good reply ended it in step.
bool ExchangeFailed(TOutcome Outcome) {
  return Outcome == TOutcome::NoReply || Outcome == TOutcome::ShortReply || Outcome == TOutcome::PortFailure;
}

}  // namespace

TCommandRecord TCommandSeries::Run(const TCommandWord& Word) {
  if (FAfterFailure) AwaitQuietLine();
  TCommandRecord Record = RunJudged(FSession, Word);
  FAfterFailure = ExchangeFailed(Record.Outcome);
  return Record;
}

void TCommandSeries::AwaitQuietLine() {
  if (FSession.Driver().AwaitQuietLine() != TQuietLine::StillBusy) return;
  FSession.Note(Tr("{1}: the line did not go quiet after the failed command; the next one goes out all the same",
                   {ComPortLabel(FSession.Port())}));
}
