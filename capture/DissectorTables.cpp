// Makes the Wireshark dissector: the protocol's tables, printed as Lua from
// the driver's own (command bytes and captions, frame bytes, reply fields,
// error causes) and the capture's record layout, followed by the
// dissector's code. So the dissector never keeps a copy of its own.
//   kesmar-dissector-tables CODE.lua OUTPUT.lua
#include <pcap/dlt.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "CaptureFormat.h"
#include "CommandTable.h"
#include "ErrorCauses.h"
#include "Protocol.h"

namespace {

// PrintWire names the encapsulation by its distance from DLT_USER0, which makes sense only within
// the 16 private types.
static_assert(CaptureFormat::kLinkType >= DLT_USER0 && CaptureFormat::kLinkType <= DLT_USER15);

// Makes a Lua string literal: a"b becomes "a\"b". Only the quote and the backslash are escaped, so
// a text must be a single line.
std::string Quoted(const std::string& Text) {
  std::string Lua = "\"";
  for (const char Character : Text) {
    if (Character == '"' || Character == '\\') Lua += '\\';
    Lua += Character;
  }
  return Lua + "\"";
}

// The cast matters: a uint8_t would go out as a character, not a number. There is no padding, so 6
// gives 0x6.
std::string Byte(uint8_t Value) {
  std::ostringstream Out;
  Out << "0x" << std::hex << static_cast<int>(Value);
  return Out.str();
}

// The word written for a field's encoding. The switch has no default, so a compiler can warn when
// a new encoding lacks a case.
const char* EncodingName(TFieldEncoding Encoding) {
  switch (Encoding) {
    case TFieldEncoding::Count: return "count";
    case TFieldEncoding::Byte: return "byte";
  }
  return "";
}

// Where each count a command takes stands in its payload, in the order sent.
std::string Counts(TCountsTaken Taken) {
  // The upper count comes first and fills kCountDigits characters, so the lower one starts right
  // after it. Offsets count from 0.
  const std::string Second = std::to_string(Wire::kCountDigits);
  switch (Taken) {
    case TCountsTaken::None: return "{}";
    case TCountsTaken::Upper: return "{{name = \"upper\", at = 0}}";
    case TCountsTaken::Lower: return "{{name = \"lower\", at = 0}}";
    case TCountsTaken::UpperAndLower: return "{{name = \"upper\", at = 0}, {name = \"lower\", at = " + Second + "}}";
  }
  return "{}";
}

// The frame bytes, sizes and record layout as one Lua table. Link type 147 gives "USER0", and the
// directions come out as 0 and 1; int{} keeps those from printing as raw characters.
void PrintWire(std::ostream& Out) {
  Out << "local wire = {\n"
      << "  ack = " << Byte(Wire::kAck) << ",\n"
      << "  nak = " << Byte(Wire::kNak) << ",\n"
      << "  command_lead = {" << Byte(Wire::kCommandLead[0]) << ", " << Byte(Wire::kCommandLead[1]) << ", "
      << Byte(Wire::kCommandLead[2]) << "},\n"
      << "  etx = " << Byte(Wire::kEtx) << ",\n"
      << "  frame_overhead = " << Wire::kFrameOverhead << ",\n"
      << "  reply_overhead = " << Wire::kReplyOverhead << ",\n"
      << "  count_digits = " << Wire::kCountDigits << ",\n"
      << "  encapsulation = \"USER" << CaptureFormat::kLinkType - DLT_USER0 << "\",\n"
      << "  direction_bytes = " << CaptureFormat::kDirectionBytes << ",\n"
      << "  host_to_device = " << int{CaptureFormat::DirectionByte(TChunkDirection::HostToDevice)} << ",\n"
      << "  device_to_host = " << int{CaptureFormat::DirectionByte(TChunkDirection::DeviceToHost)} << ",\n"
      << "}\n\n";
}

// One entry per command, keyed by its byte, so each byte may stand in only one row: a Lua table
// keeps a single value per key.
void PrintCommands(std::ostream& Out) {
  Out << "local commands = {\n";
  for (const TCommandRow& Row : CommandRows()) {
    Out << "  [" << Byte(Row.Byte) << "] = {caption = " << Quoted(Row.Caption)
        << ", reply_length = " << int{Row.ReplyLength} << ", cause_at = " << Row.CauseAt
        << ", counts = " << Counts(Row.Counts) << ", fields = {";
    // Each field ends in a comma, the last included, which Lua allows, so the loop needs no
    // special case.
    for (const TReplyField& Field : Row.Fields)
      Out << "{name = " << Quoted(Field.Name) << ", at = " << Field.At << ", encoding = \""
          << EncodingName(Field.Encoding) << "\"}, ";
    Out << "}},\n";
  }
  Out << "}\n\n";
}

// Keyed by the cause's character written as a number, in the same form as the command bytes.
void PrintCauses(std::ostream& Out) {
  Out << "local causes = {\n";
  for (const TErrorCause& Cause : ErrorCauses())
    Out << "  [" << Byte(Cause.Character) << "] = {code = " << Cause.Code << ", text = " << Quoted(Cause.Text)
        << "},\n";
  Out << "}\n\n";
}

}  // namespace

// Exit status 2 means wrong arguments, 1 a file that did not open or a failed write, 0 success.
int main(int Count, char** Arguments) {
  if (Count != 3) {
    std::cerr << "usage: kesmar-dissector-tables CODE.lua OUTPUT.lua\n";
    return 2;
  }
  std::ifstream Code(Arguments[1]);
  // Opening empties an existing output file, so the two paths must differ.
  std::ofstream Out(Arguments[2]);
  if (!Code || !Out) {
    std::cerr << "kesmar-dissector-tables: cannot read " << Arguments[1] << " or write " << Arguments[2] << "\n";
    return 1;
  }
  Out << "-- The Wireshark dissector of the Tovrin Kesmar dispenser's serial protocol.\n"
      << "-- Made when the programs are built, from the driver's tables: edit those, and\n"
      << "-- capture/kesmar.lua for the code below them.\n\n";
  // The tables are Lua locals, visible only to code after them, so they must precede the
  // dissector's code.
  PrintWire(Out);
  PrintCommands(Out);
  PrintCauses(Out);
  // Copies the whole file. Inserting nothing sets the stream's fail bit, so an empty CODE.lua ends
  // with status 1.
  Out << Code.rdbuf();
  return Out.good() ? 0 : 1;
}
