#include "PortsListing.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace {

const char* YesNo(bool Value) { return Value ? "yes" : "no"; }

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
         {"reason", Port.Reason}});
    return;
  }
  if (!std::exchange(FHeaderDone, true)) {
    char Header[256];
    std::snprintf(Header, sizeof Header, "%-7s %-32s %-7s %-9s %s", "port", "device", "exists", "may open", "busy");
    FOut << Header << "\n";
  }
  const std::string Device = Port.Device.empty() ? "(leads nowhere)" : Port.Device;
  const std::string Busy = Facts.Busy ? "yes" + (Port.Holder.empty() ? "" : ", " + Port.Holder)
                                      : (Facts.Exists && Facts.MayOpen ? "no" : "-");
  char Line[512];
  std::snprintf(Line, sizeof Line, "COM%-4u %-32s %-7s %-9s %s", Port.PortNumber, Device.c_str(), YesNo(Facts.Exists),
                Facts.Exists ? YesNo(Facts.MayOpen) : "-", Busy.c_str());
  FOut << Line << "\n";
  if (!Port.Reason.empty() && !Facts.Busy) FOut << "        " << Port.Reason << "\n";
}

void TPortsListing::Nothing(const std::string& Text) {
  if (!FJson) FOut << "  " << Text << "\n";
}

void TPortsListing::UnmappedHeading() {
  if (FJson)
    FObject["unmapped"] = nlohmann::ordered_json::array();
  else
    FOut << "\nSerial devices no COM number maps:\n";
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
