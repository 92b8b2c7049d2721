// Runs a fuzz target once on every file named on the command line, or in a
// directory named there: the seed corpus and any regression case replay in
// every build, with whatever compiler and sanitizers it uses.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

void Replay(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
}

}  // namespace

int main(int argc, char* argv[]) {
  size_t Inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path Path(argv[i]);
    if (std::filesystem::is_directory(Path)) {
      for (const auto& Entry : std::filesystem::directory_iterator(Path))
        if (Entry.is_regular_file()) Replay(Entry.path()), ++Inputs;
    } else {
      Replay(Path), ++Inputs;
    }
  }
  std::printf("replayed %zu inputs\n", Inputs);
  return Inputs > 0 ? 0 : 1;
}
