// What kesmar-cli ports says of a USB adapter: its identity in one line of
// the table and as JSON keys a script can rely on, null where the adapter
// tells nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "PortsListing.h"

namespace {

// Hands made-up adapters and a made-up port diagnosis to a TPortsListing that writes into a string
// stream, then compares the text, so no real device is needed. The constructor's flag picks the
// form: false for the table, true for JSON. Mapped ports go in first, then the heading, then the
// unmapped devices, and the JSON is parsed only after End. The parameterised test takes each row
// of kAdapters through both forms; the last test sets a mapped port with an adapter beside an
// unmapped device without one.
struct TAdapterCase {
  const char* Name;
  TUsbAdapter Usb;
  std::string Line;        // the table's line under the device
  nlohmann::json JsonUsb;  // the entry's "usb"
};

class AdapterIdentity : public testing::TestWithParam<TAdapterCase> {};

// Both names are fixed, so the cases differ in the adapter alone; the test below spells the same
// names in what it expects.
TSerialDeviceName Listed(const TUsbAdapter& Usb) {
  return {"/dev/ttyUSB0", "/dev/serial/by-id/usb-some-adapter-if00-port0", Usb};
}

TEST_P(AdapterIdentity, IsOneLineUnderTheDeviceAndItsJsonKeys) {
  const TAdapterCase& Case = GetParam();
  std::ostringstream Table;
  TPortsListing Listing(Table, false);
  Listing.UnmappedHeading();
  Listing.Unmapped(Listed(Case.Usb), "map it");
  // One unbroken piece from the stable name to the hint: a line too many between them, or another
  // indent, fails the search.
  EXPECT_NE(Table.str().find("/dev/serial/by-id/usb-some-adapter-if00-port0 (/dev/ttyUSB0)\n    " + Case.Line +
                             "\n    map it\n"),
            std::string::npos)
      << Table.str();

  std::ostringstream Json;
  TPortsListing JsonListing(Json, true);
  JsonListing.UnmappedHeading();
  JsonListing.Unmapped(Listed(Case.Usb), "map it");
  JsonListing.End();
  const nlohmann::json Entry = nlohmann::json::parse(Json.str()).at("unmapped").at(0);
  // Compares the whole object, so an extra key fails as a missing one does, and an empty string
  // does not pass for null.
  EXPECT_EQ(Entry.at("usb"), Case.JsonUsb);
  EXPECT_EQ(Entry.at("by_id"), "/dev/serial/by-id/usb-some-adapter-if00-port0");
}

// The ids are strings, which keeps leading zeros such as 0043. An empty serial number reads "no
// serial number" in the table but is null in JSON.
const TAdapterCase kAdapters[] = {
    {"Everything",
     {"ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A10KXYZ"},
     "USB 0403:6001 FTDI FT232R USB UART, serial number A10KXYZ, driver ftdi_sio",
     {{"driver", "ftdi_sio"},
      {"vendor_id", "0403"},
      {"product_id", "6001"},
      {"maker", "FTDI"},
      {"product", "FT232R USB UART"},
      {"serial", "A10KXYZ"}}},
    {"ProductNameAloneAndNoSerialNumber",
     {"ch341", "1a86", "7523", "", "USB Serial", ""},
     "USB 1a86:7523 USB Serial, no serial number, driver ch341",
     {{"driver", "ch341"},
      {"vendor_id", "1a86"},
      {"product_id", "7523"},
      {"maker", nullptr},
      {"product", "USB Serial"},
      {"serial", nullptr}}},
    {"NoNames",
     {"cdc_acm", "2341", "0043", "", "", "7563331"},
     "USB 2341:0043, serial number 7563331, driver cdc_acm",
     {{"driver", "cdc_acm"},
      {"vendor_id", "2341"},
      {"product_id", "0043"},
      {"maker", nullptr},
      {"product", nullptr},
      {"serial", "7563331"}}},
};

INSTANTIATE_TEST_SUITE_P(Ports, AdapterIdentity, testing::ValuesIn(kAdapters),
                         [](const testing::TestParamInfo<TAdapterCase>& Info) { return Info.param.Name; });

// A mapped port shows the adapter behind it and its stable name; a built-in
// UART has neither, and its keys say so.
TEST(PortsListing, AMappedPortShowsItsAdapterAndStableNameAndAUartHasNone) {
  TPortDiagnosis Port;
  Port.PortNumber = 3;
  Port.Path = "/home/you/.config/tovrin-kesmar/ports/com3";
  Port.FromMap = true;
  Port.Device = "/dev/ttyUSB1";
  const TSerialDeviceName Adapter{"/dev/ttyUSB1", "/dev/serial/by-id/usb-Maker_Thing_K1-if00-port0",
                                  TUsbAdapter{"ftdi_sio", "0403", "6001", "Maker", "Thing", "K1"}};
  const TSerialDeviceName Uart{"/dev/ttyS0", "", std::nullopt};

  std::ostringstream Table;
  TPortsListing Listing(Table, false);
  Listing.Port(Port, &Adapter);
  Listing.UnmappedHeading();
  Listing.Unmapped(Uart, "");
  const std::string Said = Table.str();
  EXPECT_NE(Said.find("\n        USB 0403:6001 Maker Thing, serial number K1, driver ftdi_sio\n"
                      "        stable name /dev/serial/by-id/usb-Maker_Thing_K1-if00-port0\n"),
            std::string::npos)
      << Said;
  // The text must stop at the device's name: no adapter line, no stable name, and no blank line
  // for the empty hint.
  EXPECT_TRUE(Said.ends_with("no COM number maps:\n  /dev/ttyS0\n")) << Said;

  std::ostringstream Json;
  TPortsListing JsonListing(Json, true);
  JsonListing.Port(Port, &Adapter);
  JsonListing.UnmappedHeading();
  JsonListing.Unmapped(Uart, "");
  JsonListing.End();
  const nlohmann::json List = nlohmann::json::parse(Json.str());
  EXPECT_EQ(List.at("ports").at(0).at("by_id"), Adapter.ById);
  EXPECT_EQ(List.at("ports").at(0).at("usb").at("serial"), "K1");
  // at() throws on an absent key, so the key must be there and hold null.
  EXPECT_TRUE(List.at("unmapped").at(0).at("usb").is_null()) << List;
  EXPECT_TRUE(List.at("unmapped").at(0).at("by_id").is_null()) << List;
}

}  // namespace
