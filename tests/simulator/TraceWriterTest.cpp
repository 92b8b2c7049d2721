// kesmar-sim's output writer over a real pipe: a reader that stops reading
// never blocks the one that posts, the lines it missed are counted where they
// are missing, and a stop ends even while a write is blocked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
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
  // Reads the pipe until its write end is closed; Progress is told how
  // many bytes came so far.
  std::string ReadAll(const std::function<void(size_t)>& Progress = {}) const {
    std::string Text;
    char Buffer[65536];
    for (ssize_t Count; (Count = ::read(Ends[0], Buffer, sizeof Buffer)) > 0;) {
      Text.append(Buffer, static_cast<size_t>(Count));
      if (Progress) Progress(Text.size());
    }
    return Text;
  }

  int Ends[2] = {-1, -1};
};

std::string Numbered(int Index) { return "line " + std::to_string(Index) + std::string(200, '.'); }

// Every numbered line posted is either written, in order, or counted by the
// note that stands where it is missing. Returns the lines that are neither.
std::vector<std::string> Unaccounted(const std::string& Read, int Posted, size_t& Notes) {
  std::vector<std::string> Others;
  std::istringstream Lines(Read);
  int Next = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    size_t Dropped = 0;
    if (std::sscanf(Line.c_str(), "kesmar-sim: %zu trace lines dropped", &Dropped) == 1 &&
        Line == TTraceWriter::DroppedLine(Dropped)) {
      Next += static_cast<int>(Dropped);
      ++Notes;
    } else if (Next < Posted && Line == Numbered(Next)) {
      ++Next;
    } else {
      Others.push_back(Line);
    }
  }
  if (Next != Posted) Others.push_back("accounted for " + std::to_string(Next) + " of " + std::to_string(Posted));
  return Others;
}

TEST_F(SmallPipe, AStoppedReaderLosesLinesAndIsToldHowManyWhereTheyAreMissing) {
  constexpr int kLines = 20000;  // some 4 MB: far more than the queue holds
  TTraceWriter Writer(Ends[1]);
  for (int i = 0; i < kLines; ++i) Writer.Post(Numbered(i));  // nobody reads: must not block
  // The reader comes back; once it has taken half the queue, there is room again.
  std::mutex Mutex;
  std::condition_variable Came;
  size_t BytesRead = 0;
  std::future<std::string> Reader = std::async(std::launch::async, [&] {
    return ReadAll([&](size_t Total) {
      std::lock_guard Lock(Mutex);
      BytesRead = Total;
      Came.notify_all();
    });
  });
  {
    std::unique_lock Lock(Mutex);
    // Not ASSERT: the reader must still be let go below.
    EXPECT_TRUE(Came.wait_for(Lock, 30s, [&] { return BytesRead > TTraceWriter::kMaxQueuedBytes / 2; }));
  }
  Writer.Post("after the gap");
  Writer.Stop(30s);
  CloseWriteEnd();
  size_t Notes = 0;
  EXPECT_EQ(Unaccounted(Reader.get(), kLines, Notes), std::vector<std::string>{"after the gap"});
  EXPECT_GE(Notes, 1u);
}

TEST_F(SmallPipe, LinesDroppedAtTheEndAreCountedWhenItStops) {
  constexpr int kLines = 100000;  // some 20 MB
  TTraceWriter Writer(Ends[1]);
  for (int i = 0; i < kLines; ++i) Writer.Post(Numbered(i));
  std::future<std::string> Reader = std::async(std::launch::async, [this] { return ReadAll(); });
  Writer.Stop(30s);
  CloseWriteEnd();
  const std::string Read = Reader.get();
  size_t Notes = 0;
  EXPECT_EQ(Unaccounted(Read, kLines, Notes), std::vector<std::string>{});
  EXPECT_TRUE(Read.starts_with(Numbered(0)));
  const std::string LastLine = Read.substr(Read.rfind('\n', Read.size() - 2) + 1);
  EXPECT_TRUE(LastLine.starts_with("kesmar-sim: ")) << "ends with a note, not " << LastLine;
}

TEST_F(SmallPipe, StopEndsWhileAWriteIsBlocked) {
  TTraceWriter Writer(Ends[1]);
  for (int i = 0; i < 100; ++i) Writer.Post(Numbered(i));  // more than the pipe holds
  Writer.Stop(50ms);                                       // returns although nobody ever reads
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
