#pragma once
// Standard output and error on Windows: a console is written through its wide
// call, so that Russian text shows as it is whatever the console's code page
// and the C runtime's text mode do to bytes; a pipe or a file gets the UTF-8
// bytes with each line ended by CR LF.
#include <windows.h>

#include <streambuf>
#include <string>

class TConsoleStreamBuf : public std::streambuf {
 public:
  explicit TConsoleStreamBuf(HANDLE Handle);

 protected:
  int_type overflow(int_type Letter) override;
  std::streamsize xsputn(const char* Text, std::streamsize Count) override;
  int sync() override;

 private:
  // Writes what is pending up to its last whole UTF-8 character; the rest of
  // a character split between two writes waits for its end.
  void Flush();

  HANDLE FHandle;
  bool FConsole;
  std::string FPending;
};

// Points std::cout and std::cerr at their handles through TConsoleStreamBuf.
void WriteStandardStreamsThroughConsole();
