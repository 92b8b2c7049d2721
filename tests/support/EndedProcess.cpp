/*
 * Forks a child that exits at once and is reaped.
 */
#include "EndedProcess.h"

#include <sys/wait.h>
#include <unistd.h>

pid_t PidOfAnEndedProcess() {
  const pid_t Child = ::fork();
  if (Child == 0) ::_exit(0);
  ::waitpid(Child, nullptr, 0);
  return Child;
}
