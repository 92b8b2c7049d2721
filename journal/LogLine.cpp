#include "LogLine.h"

std::string LogLine(int32_t Code, const std::string& Text) {
  std::string Line = std::to_string(Code) + " : " + Text;
  return Code >= 101 && Code <= 109 ? "Ошибка : " + Line : Line;
}
