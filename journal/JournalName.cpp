/*
 * Joins the program, the port, the local time and, from the second try on, a three-digit try into
 * one name; it touches no file.
 */
#include "JournalName.h"

#include <cstdio>

std::string JournalFileName(std::string_view Program, unsigned Port, const std::tm& Made, int Try) {
  char Time[32];
  const size_t Length = std::strftime(Time, sizeof Time, "%Y-%m-%d_%H-%M-%S", &Made);
  char Again[16] = "";
  // Zero-padded, so that "_010" sorts after "_009".
  if (Try > 1) std::snprintf(Again, sizeof Again, "_%03d", Try);
  return std::string(Program) + "_COM" + std::to_string(Port) + "_" + std::string(Time, Length) + Again + ".log";
}
