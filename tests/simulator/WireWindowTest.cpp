// The window of the latest wire events: readers get exactly what came after
// their mark, and however many events come, the window stays within bounds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "WireTrace.h"

namespace {

// Fills windows with events told apart by fill byte and reads them back through marks. The first
// test follows marks through three events of mixed direction; the flood test, run once per table
// row, overfills a window and probes the oldest mark that still works and the one before it.
TWireEvent Event(size_t Size, uint8_t Fill = 0, TDirection Direction = TDirection::HostToDevice) {
  return {TWireTime(0), Direction, std::vector<uint8_t>(Size, Fill)};
}

TEST(WireWindow, SinceAMarkGivesWhatCameAfterItInOrder) {
  TWireWindow Window;
  Window.Add(Event(1, 0xA));
  const uint64_t Mark = Window.Mark();
  Window.Add(Event(2, 0xB, TDirection::DeviceToHost));
  Window.Add(Event(1, 0xC));
  const std::vector<TWireEvent> Since = Window.Since(Mark);
  ASSERT_EQ(Since.size(), 2u);
  EXPECT_EQ(Since[0].Bytes, (std::vector<uint8_t>{0xB, 0xB}));
  EXPECT_EQ(Since[1].Bytes, (std::vector<uint8_t>{0xC}));
  EXPECT_EQ(BytesSent(Window.Since(0), TDirection::HostToDevice), (std::vector<uint8_t>{0xA, 0xC}));
  EXPECT_TRUE(Window.Since(Window.Mark()).empty());
  EXPECT_THROW(Window.Since(Window.Mark() + 1), std::out_of_range);
}

struct TFloodCase {
  const char* Name;
  size_t EventSize;
  size_t Events;
  size_t Kept;  // the latest events the window still holds
};

class WireWindowFlood : public testing::TestWithParam<TFloodCase> {};

TEST_P(WireWindowFlood, HoldsOnlyTheLatestWithinItsBounds) {
  const TFloodCase& Case = GetParam();
  TWireWindow Window;
  // The fill wraps at 256, so the newest of 100000 events carries 99999 % 256 = 159.
  for (size_t i = 0; i < Case.Events; ++i) Window.Add(Event(Case.EventSize, static_cast<uint8_t>(i)));
  ASSERT_EQ(Window.Mark(), Case.Events);
  // Mark counts the events ever added, not those held, so this is the oldest mark whose followers
  // are all still there.
  const std::vector<TWireEvent> Kept = Window.Since(Window.Mark() - Case.Kept);
  ASSERT_EQ(Kept.size(), Case.Kept);
  EXPECT_EQ(Kept.back().Bytes.front(), static_cast<uint8_t>(Case.Events - 1)) << "the newest is kept";
  EXPECT_THROW(Window.Since(Window.Mark() - Case.Kept - 1), std::out_of_range) << "older ones are gone";
}

void PrintTo(const TFloodCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Events must exceed Kept, or the mark one further back would wrap below zero. The last row shows
// that the newest event stays even when it alone is over the byte bound.
const TFloodCase kFloods[] = {
    {"ManySmallEventsByCount", 1, 100000, TWireWindow::kMaxEvents},
    {"BigChunksByBytes", 4096, 10000, TWireWindow::kMaxBytes / 4096},
    {"OneEventLargerThanTheWindow", TWireWindow::kMaxBytes * 2, 3, 1},
};

INSTANTIATE_TEST_SUITE_P(Simulator, WireWindowFlood, testing::ValuesIn(kFloods),
                         [](const testing::TestParamInfo<TFloodCase>& Info) { return Info.param.Name; });

}  // namespace
