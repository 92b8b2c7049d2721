#pragma once
// What the virtual dispenser does for each command byte, and the reply
// payload it answers with (laid out at the positions the driver reads).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Cassettes.h"

// Request payload length of a command the device knows; nullopt otherwise.
std::optional<size_t> CommandPayloadLength(uint8_t Command);

// Carries out a command from a good frame and returns the reply payload;
// byte 0 echoes the command byte. An unknown command gets the status layout
// with the cause "undefined command"; a count outside 1..60 (or a pair that
// is not 0..60 with at least one note) dispenses nothing and reports
// "note request error".
std::vector<uint8_t> ExecuteCommand(uint8_t Command, std::span<const uint8_t> Payload, TNotePath& Notes);

// The reply of a command the device does not carry out, for the cause it
// gives: the command's layout with no note counted.
std::vector<uint8_t> RefuseCommand(uint8_t Command, uint8_t CauseByte, const TNotePath& Notes);
