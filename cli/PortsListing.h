#pragma once
// What kesmar-cli ports lists, as a table for a person or, with --json, as
// one JSON object for a script: the COM ports with their devices and what
// stands in their way, and (on Linux) the serial devices no number maps.
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "PortDiagnosis.h"

class TPortsListing {
 public:
  TPortsListing(std::ostream& Out, bool Json);

  // The heading over the ports; Map is the map folder on Linux, empty where
  // ports have no map.
  void Heading(const std::string& Text, const std::string& Map);
  void Port(const TPortDiagnosis& Port);
  // A sentence where a part of the list has nothing to show.
  void Nothing(const std::string& Text);
  // The devices no COM number reaches, under their own heading.
  void UnmappedHeading();
  // Name is the device's stable name when it has one; Advice says how to
  // reach it, empty when there is no advice.
  void Unmapped(const std::string& Name, const std::string& Device, const std::string& Advice);
  void End();

 private:
  std::ostream& FOut;
  bool FJson;
  bool FHeaderDone = false;
  nlohmann::ordered_json FObject;
};
