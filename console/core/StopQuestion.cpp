/*
 * Translates the question on each call instead of keeping a finished text.
 */
#include "StopQuestion.h"

#include "Translate.h"

std::string StopQuestionText() {
  return Tr(
      "A command is still waiting for the dispenser's reply. Stop waiting and close the window?\n\n"
      "The dispenser may already be carrying it out.");
}
