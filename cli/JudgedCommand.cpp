#include "JudgedCommand.h"

#include <chrono>
#include <exception>

#include "Translate.h"

TCommandRecord RunJudged(TPortSession& Session, const TCommandWord& Word) {
  TCommandJudge Judge(Word);
  Session.SetResultHook([&Judge](const TCommandResult& Result) { Judge.Reported(Result); });
  const auto Start = std::chrono::steady_clock::now();
  bool Result = false;
  try {
    Result = RunCommandWord(Session.Driver(), Word);
  } catch (const std::exception& Failure) {
    // The window shows such a failure in a box.
    Judge.Raised(Failure.what());
    Session.Note(Tr("{1} failed: {2}", {Word.Text(), Failure.what()}));
  }
  Session.SetResultHook({});
  const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
  return Judge.Judge(Result, Took.count());
}
