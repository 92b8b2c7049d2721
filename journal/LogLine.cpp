/*
 * Picks the prefix by the code alone, with both range ends included.
 */
#include "LogLine.h"

#include "MessageCodes.h"

std::string LogLine(int32_t Code, const std::string& Text) {
  std::string Line = std::to_string(Code) + " : " + Text;
  return Code >= MessageCode::kFirstPrefixed && Code <= MessageCode::kLastPrefixed ? "Ошибка : " + Line : Line;
}
