#include "ReplyCheck.h"

#include <algorithm>

#include "Protocol.h"

bool ReplyCheckHolds(const TBuffer& Reply, uint8_t Length) {
  const uint8_t last = Length - 1;
  return Reply[last] == CalcBcc(Reply, last);
}

uint8_t CopyPayload(const TBuffer& Reply, uint8_t Length, TBuffer& Data) {
  if (Length <= Wire::kReplyOverhead) return 0;
  const uint8_t payload = Length - Wire::kReplyOverhead;
  const auto first = Reply.begin() + std::size(Wire::kReplyLead);
  std::copy(first, first + payload, Data.begin());
  return payload;
}
