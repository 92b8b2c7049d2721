#include "JudgedCommand.h"

#include <chrono>
#include <exception>

TCommandRecord RunJudged(TPortSession& Session, const TCommandWord& Word) {
  TCommandJudge Judge(Word);
  Session.SetResultHook([&Judge](const TCommandResult& Result) { Judge.Reported(Result); });
  const auto Start = std::chrono::steady_clock::now();
  bool Result = false;
  try {
    Result = RunCommandWord(Session, Word);
  } catch (const std::exception& Failure) {
    // The window shows such a failure in a box; the session has noted it.
    Judge.Raised(Failure.what());
  }
  Session.SetResultHook({});
  const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
  return Judge.Judge(Result, Took.count());
}
