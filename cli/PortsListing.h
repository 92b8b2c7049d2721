#pragma once
// What kesmar-cli ports lists, as a table for a person or, with --json, as
// one JSON object for a script: the COM ports with their devices and what
// stands in their way, and (on Linux) the serial devices no number maps.
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "PortDiagnosis.h"
#include "SerialDevices.h"

class TPortsListing {
 public:
  TPortsListing(std::ostream& Out, bool Json);

  // The heading over the ports; Map is the map folder on Linux, empty where
  // ports have no map.
  void Heading(const std::string& Text, const std::string& Map);
  // Behind, when given, is the serial device the port leads to, with what
  // is known of its adapter. FriendlyName, where the system names its ports'
  // devices (Windows), is that name, empty when the system gives none.
  void Port(const TPortDiagnosis& Port, const TSerialDeviceName* Behind = nullptr,
            const std::string* FriendlyName = nullptr);
  // A sentence where a part of the list has nothing to show.
  void Nothing(const std::string& Text);
  // The devices no COM number reaches, under their own heading.
  void UnmappedHeading();
  // Advice says how to reach Device, empty when there is no advice.
  void Unmapped(const TSerialDeviceName& Device, const std::string& Advice);
  void End();

 private:
  std::ostream& FOut;
  bool FJson;
  bool FHeaderDone = false;
  nlohmann::ordered_json FObject;
};
