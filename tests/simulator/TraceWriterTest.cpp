// kesmar-sim's output writer over a real pipe: a reader that stops reading
// never blocks the one that posts, the lines it missed are counted where they
// are missing, and a stop ends even while a write is blocked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <sstream>
#include <thread>

#include "TraceWriter.h"

namespace {

using namespace std::chrono_literals;

// A pipe that holds only one page, so that a reader that does not read is
// felt at once.
class SmallPipe : public testing::Test {
 protected:
  SmallPipe() {
    EXPECT_EQ(::pipe2(Ends, O_CLOEXEC), 0);
    EXPECT_GT(::fcntl(Ends[1], F_SETPIPE_SZ, 4096), 0);
  }
  ~SmallPipe() override {
    CloseReadEnd();
    CloseWriteEnd();
  }
  void CloseReadEnd() { Close(Ends[0]); }
  void CloseWriteEnd() { Close(Ends[1]); }
  static void Close(int& End) {
    if (End >= 0) ::close(End);
    End = -1;
  }
  // Everything in the pipe until its write end is closed.
  std::string ReadAll() const {
    std::string Text;
    char Buffer[65536];
    for (ssize_t Count; (Count = ::read(Ends[0], Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, static_cast<size_t>(Count));
    return Text;
  }

  int Ends[2] = {-1, -1};
};

std::string Numbered(int Index) { return "line " + std::to_string(Index) + std::string(200, '.'); }

TEST_F(SmallPipe, AStoppedReaderLosesLinesAndIsToldHowManyWhereTheyAreMissing) {
  constexpr int kLines = 20000;  // some 4 MB: far more than the queue holds
  std::string Read;
  {
    TTraceWriter Writer(Ends[1]);
    for (int i = 0; i < kLines; ++i) Writer.Post(Numbered(i));  // nobody reads: must not block
    Writer.Post("last");
    std::future<std::string> Reader = std::async(std::launch::async, [this] { return ReadAll(); });
    Writer.Stop(30s);
    CloseWriteEnd();
    Read = Reader.get();
  }
  std::istringstream Lines(Read);
  std::string Line;
  int Next = 0;
  while (std::getline(Lines, Line) && Line == Numbered(Next)) ++Next;
  ASSERT_GT(Next, 0) << "the first lines are written";
  ASSERT_LT(Next, kLines) << "some were dropped";
  EXPECT_EQ(Line, TTraceWriter::DroppedLine(static_cast<size_t>(kLines - Next)));
  ASSERT_TRUE(std::getline(Lines, Line));
  EXPECT_EQ(Line, "last") << "the lines after the gap go on";
  EXPECT_FALSE(std::getline(Lines, Line));
}

TEST_F(SmallPipe, LinesDroppedAtTheEndAreCountedWhenItStops) {
  std::string Read;
  int Posted = 0;
  {
    TTraceWriter Writer(Ends[1]);
    // Some 20 MB: the queue is full long before the end.
    for (; Posted < 100000; ++Posted) Writer.Post(Numbered(Posted));
    std::future<std::string> Reader = std::async(std::launch::async, [this] { return ReadAll(); });
    Writer.Stop(30s);
    CloseWriteEnd();
    Read = Reader.get();
  }
  const size_t LastLine = Read.rfind('\n', Read.size() - 2);
  ASSERT_NE(LastLine, std::string::npos);
  const std::string Note = Read.substr(LastLine + 1, Read.size() - LastLine - 2);
  const size_t Written = static_cast<size_t>(std::count(Read.begin(), Read.end(), '\n')) - 1;
  EXPECT_EQ(Note, TTraceWriter::DroppedLine(static_cast<size_t>(Posted) - Written));
}

TEST_F(SmallPipe, StopEndsWhileAWriteIsBlocked) {
  TTraceWriter Writer(Ends[1]);
  for (int i = 0; i < 100; ++i) Writer.Post(Numbered(i));  // more than the pipe holds
  Writer.Stop(50ms);  // returns although nobody ever reads
  Writer.Post("after the stop");
  CloseWriteEnd();
  const std::string Read = ReadAll();
  EXPECT_FALSE(Read.empty());
  EXPECT_EQ(Read.find("after the stop"), std::string::npos);
}

TEST_F(SmallPipe, AReaderThatGoesAwayIsReportedOnce) {
  ::signal(SIGPIPE, SIG_IGN);
  std::promise<void> Gone;
  int Calls = 0;
  TTraceWriter Writer(Ends[1], [&] {
    if (++Calls == 1) Gone.set_value();
  });
  CloseReadEnd();
  Writer.Post("nobody reads this");
  ASSERT_EQ(Gone.get_future().wait_for(10s), std::future_status::ready);
  Writer.Post("nor this");
  Writer.Stop();
  EXPECT_EQ(Calls, 1);
}

}  // namespace
