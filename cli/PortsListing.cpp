#include "PortsListing.h"

#include <ostream>
#include <utility>

#include "ComPortName.h"
#include "Translate.h"

namespace {

std::string YesNo(bool Value) { return Value ? Tr("yes") : Tr("no"); }

// Text followed by blanks up to Columns characters: a Russian letter takes
// two bytes of UTF-8 but one column.
std::string Padded(std::string Text, std::size_t Columns) {
  std::size_t Shown = 0;
  for (const char Byte : Text) Shown += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  if (Shown < Columns) Text.append(Columns - Shown, ' ');
  return Text;
}

// What the table's columns say of a port.
struct TPortFacts {
  bool Exists;
  bool MayOpen;
  bool Busy;
};

TPortFacts FactsOf(const TPortDiagnosis& Port) {
  const bool Exists = !Port.Device.empty() && Port.Problem != TPortProblem::NoSuchDevice;
  const bool Busy = Port.Problem == TPortProblem::Busy;
  return {Exists, Port.Problem == TPortProblem::None || Busy, Busy};
}

}  // namespace

TPortsListing::TPortsListing(std::ostream& Out, bool Json)
    : FOut(Out), FJson(Json), FObject{{"map", nullptr}, {"ports", nlohmann::ordered_json::array()}} {}

void TPortsListing::Heading(const std::string& Text, const std::string& Map) {
  if (FJson) {
    if (!Map.empty()) FObject["map"] = Map;
    return;
  }
  FOut << Text << "\n";
}

void TPortsListing::Port(const TPortDiagnosis& Port) {
  const TPortFacts Facts = FactsOf(Port);
  if (FJson) {
    FObject["ports"].push_back(
        {{"port", Port.PortNumber},
         {"device", Port.Device.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(Port.Device)},
         {"exists", Facts.Exists},
         {"may_open", Facts.Exists && Facts.MayOpen},
         {"busy", Facts.Busy},
         {"holder", Port.Holder},
         {"may_be_held_by", Port.MayBeHeldBy},
         {"reason", Port.Reason}});
    return;
  }
  if (!std::exchange(FHeaderDone, true)) {
    FOut << Padded(Tr("port"), 7) << " " << Padded(Tr("device"), 32) << " " << Padded(Tr("exists"), 7) << " "
         << Padded(Tr("may open"), 9) << " " << Tr("busy") << "\n";
  }
  const std::string Device = Port.Device.empty() ? Tr("(leads nowhere)") : Port.Device;
  const std::string Busy = Facts.Busy                      ? Tr("yes") + (Port.Holder.empty() ? "" : ", " + Port.Holder)
                           : !Port.MayBeHeldBy.empty()     ? Tr("maybe, {1}", {Port.MayBeHeldBy})
                           : Facts.Exists && Facts.MayOpen ? Tr("no")
                                                           : "-";
  FOut << Padded(ComPortLabel(Port.PortNumber), 7) << " " << Padded(Device, 32) << " " << Padded(YesNo(Facts.Exists), 7)
       << " " << Padded(Facts.Exists ? YesNo(Facts.MayOpen) : "-", 9) << " " << Busy << "\n";
  if (!Port.Reason.empty() && !Facts.Busy) FOut << "        " << Port.Reason << "\n";
}

void TPortsListing::Nothing(const std::string& Text) {
  if (!FJson) FOut << "  " << Text << "\n";
}

void TPortsListing::UnmappedHeading() {
  if (FJson)
    FObject["unmapped"] = nlohmann::ordered_json::array();
  else
    FOut << "\n" << Tr("Serial devices no COM number maps:") << "\n";
}

void TPortsListing::Unmapped(const std::string& Name, const std::string& Device, const std::string& Advice) {
  if (FJson) {
    FObject["unmapped"].push_back({{"name", Name}, {"device", Device}, {"advice", Advice}});
    return;
  }
  FOut << "  " << Name << (Name == Device ? "" : " (" + Device + ")") << "\n";
  if (!Advice.empty()) FOut << "    " << Advice << "\n";
}

void TPortsListing::End() {
  if (FJson) FOut << FObject.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  FOut << std::flush;
}
