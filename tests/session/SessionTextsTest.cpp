// Why a port did not open, in the one sentence every front end shows, for
// each step at which the open can fail.
#include <gtest/gtest.h>

#include <string>

#include "SessionTexts.h"

namespace {

using TStep = TOpenFailure::TStep;

struct TWhyCase {
  const char* Name;
  unsigned Port;
  TStep Step;
  const char* Device;
  const char* Reason;
  const char* Text;
};

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TWhyCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TWhyCase kWhy[] = {
    {"ReasonFoundIsTold", 7, TStep::Open, "", "COM7 leads to no device", "COM7 leads to no device"},
    {"PortZero", 0, TStep::NoPortNumber, "", "", "0 is no COM port number"},
    {"SetUpFailedOnANamedDevice", 2, TStep::SetUp, "/dev/pts/3", "",
     "COM2 (/dev/pts/3) opened but could not be set up as a serial line; the log names the step"},
    {"SetUpFailedWhereTheSystemNamesNoDevice", 2, TStep::SetUp, "", "",
     "COM2 opened but could not be set up as a serial line; the log names the step"},
    {"RefusedWithoutAReason", 4, TStep::Open, "/dev/pts/9", "",
     "COM4 (/dev/pts/9) did not open, and no reason was given"},
};

class OpenFailure : public testing::TestWithParam<TWhyCase> {};

TEST_P(OpenFailure, IsOneSentence) {
  TPortDiagnosis Diagnosis;
  Diagnosis.Device = GetParam().Device;
  Diagnosis.Reason = GetParam().Reason;
  EXPECT_EQ(OpenFailureText(GetParam().Port, GetParam().Step, Diagnosis), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Text, OpenFailure, testing::ValuesIn(kWhy),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
