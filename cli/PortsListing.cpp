/*
 * Renders port diagnoses either as a text table or as one JSON object, chosen once by FJson. In
 * text mode each call writes its lines to FOut straight away; in JSON mode the calls only fill
 * FObject, and nothing is written before End. FactsOf turns a diagnosis into the answers both
 * forms show, while AdapterText and AddAdapter describe the same USB adapter for a person and for
 * a script. Callers give the ports first, then UnmappedHeading and its devices, and End last.
 */
#include "PortsListing.h"

#include <ostream>
#include <utility>

#include "ComPortName.h"
#include "TextColumns.h"
#include "Translate.h"

namespace {

std::string YesNo(bool Value) { return Value ? Tr("yes") : Tr("no"); }

// Text followed by blanks up to Columns characters: a Russian letter takes
// two bytes of UTF-8 but one column.
std::string Padded(std::string Text, std::size_t Columns) {
  // Guards the subtraction too: with Text wider than Columns the unsigned difference would wrap to
  // a huge count. Such text stays whole and pushes the later columns right.
  const std::size_t Shown = TextColumns(Text);
  if (Shown < Columns) Text.append(Columns - Shown, ' ');
  return Text;
}

// What the table's columns say of a port.
struct TPortFacts {
  bool Exists;
  bool MayOpen;
  bool Busy;
};

// Being busy does not count against MayOpen, so a held port shows "may open: yes, busy: yes".
// MayOpen looks only at Problem and can be true for a port with no device, so readers of it must
// check Exists as well.
TPortFacts FactsOf(const TPortDiagnosis& Port) {
  const bool Exists = !Port.Device.empty() && Port.Problem != TPortProblem::NoSuchDevice;
  const bool Busy = Port.Problem == TPortProblem::Busy;
  return {Exists, Port.Problem == TPortProblem::None || Busy, Busy};
}

// "USB 0403:6001 FTDI FT232R USB UART, serial number A10K3XYZ, driver ftdi_sio"
std::string AdapterText(const TUsbAdapter& Usb) {
  std::string Text = "USB " + Usb.VendorId + ":" + Usb.ProductId;
  // The blank goes in only between two names that are both there, so a missing maker or product
  // leaves no stray space.
  const std::string Names = Usb.Maker + (Usb.Maker.empty() || Usb.Product.empty() ? "" : " ") + Usb.Product;
  if (!Names.empty()) Text += " " + Names;
  Text += ", " + (Usb.Serial.empty() ? Tr("no serial number") : Tr("serial number {1}", {Usb.Serial}));
  if (!Usb.Driver.empty()) Text += ", " + Tr("driver {1}", {Usb.Driver});
  return Text;
}

// A default-constructed JSON value is null, which lets a script tell "unknown" from a real text.
nlohmann::ordered_json TextOrNull(const std::string& Text) {
  return Text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(Text);
}

// The adapter's identity and stable name as JSON keys, null where unknown.
void AddAdapter(nlohmann::ordered_json& Object, const TSerialDeviceName* Device) {
  Object["by_id"] = TextOrNull(Device ? Device->ById : "");
  if (!Device || !Device->Usb) {
    Object["usb"] = nullptr;
    return;
  }
  const TUsbAdapter& Usb = *Device->Usb;
  // Refers into Object, which keeps its keys in a vector: adding another key to Object while Keys
  // is in use could leave it dangling.
  nlohmann::ordered_json& Keys = Object["usb"];
  Keys["driver"] = TextOrNull(Usb.Driver);
  Keys["vendor_id"] = Usb.VendorId;
  Keys["product_id"] = Usb.ProductId;
  Keys["maker"] = TextOrNull(Usb.Maker);
  Keys["product"] = TextOrNull(Usb.Product);
  Keys["serial"] = TextOrNull(Usb.Serial);
}

}  // namespace

// Both keys exist from the start, so a script finds "map" as null and "ports" as an empty array
// even when nothing is added.
TPortsListing::TPortsListing(std::ostream& Out, bool Json)
    : FOut(Out), FJson(Json), FObject{{"map", nullptr}, {"ports", nlohmann::ordered_json::array()}} {}

// JSON has no place for Text; only the map folder is kept.
void TPortsListing::Heading(const std::string& Text, const std::string& Map) {
  if (FJson) {
    if (!Map.empty()) FObject["map"] = Map;
    return;
  }
  FOut << Text << "\n";
}

void TPortsListing::Port(const TPortDiagnosis& Port, const TSerialDeviceName* Behind, const std::string* FriendlyName) {
  const TPortFacts Facts = FactsOf(Port);
  if (FJson) {
    nlohmann::ordered_json Entry = {{"port", Port.PortNumber},
                                    {"device", TextOrNull(Port.Device)},
                                    {"exists", Facts.Exists},
                                    {"may_open", Facts.Exists && Facts.MayOpen},
                                    {"busy", Facts.Busy},
                                    {"holder", Port.Holder},
                                    {"may_be_held_by", Port.MayBeHeldBy},
                                    {"reason", Port.Reason}};
    // The key appears only when the caller passes a name at all: a null pointer leaves it out, an
    // empty name gives null.
    if (FriendlyName) Entry["friendly_name"] = TextOrNull(*FriendlyName);
    AddAdapter(Entry, Behind);
    FObject["ports"].push_back(std::move(Entry));
    return;
  }
  // The column heads wait for the first port, so a list without ports shows none.
  if (!std::exchange(FHeaderDone, true)) {
    FOut << Padded(Tr("port"), 7) << " " << Padded(Tr("device"), 32) << " " << Padded(Tr("exists"), 7) << " "
         << Padded(Tr("may open"), 9) << " " << Tr("busy") << "\n";
  }
  const std::string Device = Port.Device.empty() ? Tr("(leads nowhere)") : Port.Device;
  // The first case that fits wins: a known holder, then a suspected one, then a plain "no" for a
  // port that exists and may open. The dash means the question does not arise.
  const std::string Busy = Facts.Busy                      ? Tr("yes") + (Port.Holder.empty() ? "" : ", " + Port.Holder)
                           : !Port.MayBeHeldBy.empty()     ? Tr("maybe, {1}", {Port.MayBeHeldBy})
                           : Facts.Exists && Facts.MayOpen ? Tr("no")
                                                           : "-";
  FOut << Padded(ComPortLabel(Port.PortNumber), 7) << " " << Padded(Device, 32) << " " << Padded(YesNo(Facts.Exists), 7)
       << " " << Padded(Facts.Exists ? YesNo(Facts.MayOpen) : "-", 9) << " " << Busy << "\n";
  // Eight blanks, the 7 of the port column and its separator, put the detail lines under the
  // device column.
  if (FriendlyName && !FriendlyName->empty()) FOut << "        " << *FriendlyName << "\n";
  if (Behind && Behind->Usb) FOut << "        " << AdapterText(*Behind->Usb) << "\n";
  if (Behind && !Behind->ById.empty()) FOut << "        " << Tr("stable name {1}", {Behind->ById}) << "\n";
  // For a busy port the table's last column has already told this; JSON carries the reason in
  // either case.
  if (!Port.Reason.empty() && !Facts.Busy) FOut << "        " << Port.Reason << "\n";
}

void TPortsListing::Nothing(const std::string& Text) {
  if (!FJson) FOut << "  " << Text << "\n";
}

// Must come before the Unmapped calls: in JSON it assigns a fresh array and would drop entries
// already gathered.
void TPortsListing::UnmappedHeading() {
  if (FJson)
    FObject["unmapped"] = nlohmann::ordered_json::array();
  else
    FOut << "\n" << Tr("Serial devices no COM number maps:") << "\n";
}

void TPortsListing::Unmapped(const TSerialDeviceName& Device, const std::string& Advice) {
  // Known by its stable name where it has one.
  const std::string& Name = Device.ById.empty() ? Device.Device : Device.ById;
  if (FJson) {
    nlohmann::ordered_json Entry = {{"name", Name}, {"device", Device.Device}};
    AddAdapter(Entry, &Device);
    Entry["advice"] = Advice;
    FObject["unmapped"].push_back(std::move(Entry));
    return;
  }
  // The device follows in brackets only when the stable name stands in front of it.
  FOut << "  " << Name << (Name == Device.Device ? "" : " (" + Device.Device + ")") << "\n";
  if (Device.Usb) FOut << "    " << AdapterText(*Device.Usb) << "\n";
  if (!Advice.empty()) FOut << "    " << Advice << "\n";
}

void TPortsListing::End() {
  // Bytes that are not valid UTF-8, as a device's own texts may hold, are replaced; the default
  // handler would throw and lose the whole list. The output is one line, with Russian letters left
  // unescaped.
  if (FJson) FOut << FObject.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  FOut << std::flush;
}
