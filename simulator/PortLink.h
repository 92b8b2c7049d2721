#pragma once
// Publishes a device as a COM port in the port map: a symbolic link
// <map directory>/comN to it, for as long as the object lives.
#include <stdexcept>
#include <string>

class TPortLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPortLink {
 public:
  // Makes the link (and the map directory). An entry already there is
  // replaced only when it is a link to a pseudo-terminal that no longer
  // exists, left behind by a simulator that was killed; anything else (a
  // link to a live device, a link the user made to an adapter that is
  // unplugged, a file) is not ours: TPortLinkError says what is in the way.
  TPortLink(std::string LinkPath, std::string Device);
  // Removes the link if it still points to our device.
  ~TPortLink();
  TPortLink(const TPortLink&) = delete;
  TPortLink& operator=(const TPortLink&) = delete;

 private:
  std::string FPath;
  std::string FDevice;
};
