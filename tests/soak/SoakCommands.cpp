/*
 * Draws a random command with its counts, builds the frame the driver should send for it, and
 * makes the matching driver call. Frame and Run both go by the table entry that Random picked, so
 * the expected bytes and the call stay in step.
 */
#include "SoakCommands.h"

#include <iterator>

#include "HostModel.h"

TSoakCall TSoakCall::Random(std::mt19937& Random) {
  TSoakCall Call{&kSoakCommands[std::uniform_int_distribution<size_t>(0, std::size(kSoakCommands) - 1)(Random)]};
  std::uniform_int_distribution<int> Count(1, 60);
  // Both counts are drawn for every command; Frame and Run ignore those it does not take.
  Call.First = static_cast<uint8_t>(Count(Random));
  Call.Second = static_cast<uint8_t>(Count(Random));
  // A pair may leave one cassette out, never both.
  if (Call.Command->Counts == 2 && Random() % 4 == 0) (Random() % 2 ? Call.First : Call.Second) = 0;
  return Call;
}

std::vector<uint8_t> TSoakCall::Frame() const {
  std::vector<uint8_t> Bytes{0x04, 0x50, 0x02, Command->Byte};
  // Two ASCII digits: 7 goes out as 30 37.
  auto Digits = [&Bytes](uint8_t Count) {
    Bytes.push_back(static_cast<uint8_t>('0' + Count / 10));
    Bytes.push_back(static_cast<uint8_t>('0' + Count % 10));
  };
  if (Command->Counts >= 1) Digits(First);
  if (Command->Counts == 2) Digits(Second);
  Bytes.push_back(0x03);
  Bytes.push_back(BlockCheck(Bytes.data(), Bytes.size()));
  return Bytes;
}

bool TSoakCall::Run(TDispenser& Driver) const {
  switch (Command->Byte) {
    case 'F': return Driver.GetStatus();
    case 'D': return Driver.Purge();
    case 'w': return Driver.TestLower();
    case 'v': return Driver.TestUpper();
    case 'E': return Driver.DispenseUpper(First);
    case 'U': return Driver.DispenseLower(First);
    // Only 'V' gets here; a new table entry needs its own case.
    default: return Driver.DispenseUpperLower(First, Second);
  }
}
