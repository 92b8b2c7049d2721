// Capture files written and read back, and the files the reader refuses.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CaptureFormat.h"
#include "CaptureReader.h"
#include "CaptureWriter.h"
#include "TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;

TChunkTime At(std::chrono::microseconds SinceEpoch) { return TChunkTime(SinceEpoch); }

// The writer lives only for this call, so it is destroyed before a test reads the file or cuts it.
void Write(const std::string& Path, const std::vector<TCaptureChunk>& Chunks) {
  TCaptureWriter Writer(Path);
  for (const TCaptureChunk& Chunk : Chunks) Writer.Write(Chunk.Direction, Chunk.Time, Chunk.Bytes);
}

// A capture made with libpcap alone, of link type LinkType, with records of
// the given bytes.
void WriteRaw(const std::string& Path, int LinkType, const std::vector<std::vector<uint8_t>>& Records) {
  // A dead handle captures nothing; it only supplies the link type and the snapshot length that go
  // into the file's header.
  pcap_t* Pcap = pcap_open_dead(LinkType, 65535);
  pcap_dumper_t* Dumper = pcap_dump_open(Pcap, Path.c_str());
  // A failed assertion leaves this helper only; the calling test goes on.
  ASSERT_NE(Dumper, nullptr) << pcap_geterr(Pcap);
  for (const auto& Record : Records) {
    pcap_pkthdr Header{};
    // Equal lengths mark the record as whole rather than cut by the snapshot length. Its time
    // stays zero from the initialiser.
    Header.caplen = Header.len = static_cast<bpf_u_int32>(Record.size());
    // pcap_dump has the signature of a pcap_loop callback, which is why the dumper is passed as a
    // u_char pointer.
    pcap_dump(reinterpret_cast<u_char*>(Dumper), &Header, Record.data());
  }
  pcap_dump_close(Dumper);
  pcap_close(Pcap);
}

TEST(CaptureFile, ChunksComeBackWithTheirDirectionsTimesAndBytes) {
  TTemporaryFolder Folder;
  const std::string Path = (Folder.Path() / "session.pcap").string();
  // The times differ below the millisecond, and the last is one microsecond short of a full
  // second, so rounding or a wrong carry would show.
  const std::vector<TCaptureChunk> Chunks = {
      {TChunkDirection::HostToDevice, At(1'765'000'000'123'456us), {0x04, 0x50, 0x02, 0x46, 0x03, 0x13}},
      {TChunkDirection::DeviceToHost, At(1'765'000'000'125'001us), {0x06}},
      // Bytes equal to the direction's values, and a chunk of none.
      {TChunkDirection::DeviceToHost, At(1'765'000'001'000'000us), {0x00, 0x01, 0xFF}},
      {TChunkDirection::HostToDevice, At(1'765'000'001'999'999us), {}},
  };
  Write(Path, Chunks);
  EXPECT_EQ(ReadCapture(Path), Chunks);
}

TEST(CaptureFile, AChunkLongerThanARecordComesBackInOrderAtItsTime) {
  TTemporaryFolder Folder;
  const std::string Path = (Folder.Path() / "flood.pcap").string();
  std::vector<uint8_t> Flood(CaptureFormat::kSnapLength * 2);
  // 7 shares no factor with 256, so the pattern runs through all 256 byte values before it repeats
  // (0, 7, ... 252, 3), and a small shift between pieces shows.
  for (size_t i = 0; i < Flood.size(); ++i) Flood[i] = static_cast<uint8_t>(i * 7);
  Write(Path, {{TChunkDirection::DeviceToHost, At(5'000'000us), Flood}});

  const std::vector<TCaptureChunk> Read = ReadCapture(Path);
  std::vector<uint8_t> Joined;
  // The number of pieces is left open: each must carry the direction and time of the whole chunk,
  // and joined in order they must give the flood again.
  for (const TCaptureChunk& Chunk : Read) {
    EXPECT_EQ(Chunk.Direction, TChunkDirection::DeviceToHost);
    EXPECT_EQ(Chunk.Time, At(5'000'000us));
    Joined.insert(Joined.end(), Chunk.Bytes.begin(), Chunk.Bytes.end());
  }
  EXPECT_EQ(Joined, Flood);
}

TEST(CaptureFile, EachChunkIsOnDiskOnceWritten) {
  TTemporaryFolder Folder;
  const std::string Path = (Folder.Path() / "live.pcap").string();
  TCaptureWriter Writer(Path);
  Writer.Write(TChunkDirection::HostToDevice, At(1s), std::vector<uint8_t>{0x15});
  // Writer is still alive here, so the chunk can be read only if Write itself brought it to the
  // file, not the destructor.
  ASSERT_EQ(ReadCapture(Path).size(), 1u);
}

TEST(CaptureFile, AFolderThatIsNotThereIsSaidWhenWriting) {
  TTemporaryFolder Folder;
  const std::string Path = (Folder.Path() / "missing/session.pcap").string();
  try {
    TCaptureWriter Writer(Path);
    // FAIL records the failure and returns; it does not throw, so the handler below sees only the
    // writer's own error.
    FAIL() << "the writer took " << Path;
  } catch (const TCaptureError& Error) {
    EXPECT_NE(std::string(Error.what()).find(Path), std::string::npos) << Error.what();
  }
}

// One refused file: Make leaves it at Path, or leaves nothing there, and Said is a fragment to
// look for, not the full message.
struct TBadFile {
  const char* Name;
  std::function<void(const std::string& Path)> Make;
  const char* Said;  // what the error says, after the path
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TBadFile& File, std::ostream* Out) { *Out << File.Name; }

class BadCaptureFile : public testing::TestWithParam<TBadFile> {};

TEST_P(BadCaptureFile, IsRefusedSayingWhy) {
  TTemporaryFolder Folder;
  const std::string Path = (Folder.Path() / "file.pcap").string();
  GetParam().Make(Path);
  try {
    // An exception of another type is not caught below and fails the test as well.
    ReadCapture(Path);
    FAIL() << "read without an error";
  } catch (const TCaptureError& Error) {
    const std::string What = Error.what();
    EXPECT_NE(What.find(Path), std::string::npos) << What;
    EXPECT_NE(What.find(GetParam().Said), std::string::npos) << What;
  }
}

// The lambda at the end names each test after its case, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BadCaptureFile,
    testing::Values(TBadFile{"Missing", [](const std::string&) {}, "does not open"},
                    TBadFile{"Text", [](const std::string& Path) { std::ofstream(Path) << "10:31:02 ->STATUS\n"; },
                             "is not a capture file"},
                    TBadFile{"NoBytesAtAll", [](const std::string& Path) { std::ofstream{Path}; },
                             "is not a capture file"},
                    TBadFile{"Ethernet",
                             [](const std::string& Path) {
                               // DLT_EN10MB is link type 1, the number the message must show.
                               WriteRaw(Path, DLT_EN10MB, {{0x00, 0x04, 0x50}});
                             },
                             "another kind (link type 1, not 147)"},
                    TBadFile{"NoChunk", [](const std::string& Path) { TCaptureWriter Writer(Path); }, "holds no chunk"},
                    TBadFile{"RecordWithoutDirection",
                             [](const std::string& Path) {
                               // The first record is whole, a direction byte and one data byte.
                               // The second lacks even the direction, and as records count from 1
                               // the error names record 2.
                               WriteRaw(Path, CaptureFormat::kLinkType, {{0x01, 0x06}, {}});
                             },
                             "record 2 of"},
                    TBadFile{"UnknownDirection",
                             [](const std::string& Path) {
                               // The first byte of a record is its direction, and 2 stands for
                               // neither.
                               WriteRaw(Path, CaptureFormat::kLinkType, {{0x02, 0x06}});
                             },
                             "record 1 of"},
                    TBadFile{"CutShort",
                             [](const std::string& Path) {
                               Write(Path, {{TChunkDirection::HostToDevice, At(1s), {0x04, 0x50, 0x02, 0x46}}});
                               // The record's header still promises the full length, but two bytes
                               // of its data are gone. No whole record comes before it, hence the
                               // 0 in the message.
                               std::filesystem::resize_file(Path, std::filesystem::file_size(Path) - 2);
                             },
                             "is damaged after record 0"}),
    [](const testing::TestParamInfo<TBadFile>& Info) { return std::string(Info.param.Name); });

}  // namespace
