/*
 * Compares a reply's block check and extracts its payload, both by the caller's Length.
 */
#include "ReplyCheck.h"

#include <algorithm>

#include "Protocol.h"

bool ReplyCheckHolds(const TBuffer& Reply, uint8_t Length) {
  const uint8_t Last = Length - 1;
  return Reply[Last] == CalcBcc(Reply, Last);
}

uint8_t CopyPayload(const TBuffer& Reply, uint8_t Length, TBuffer& Data) {
  // Without this, a 4-byte reply would wrap to a 255-byte payload.
  if (Length <= Wire::kReplyOverhead) return 0;
  const uint8_t Payload = Length - Wire::kReplyOverhead;
  const auto First = Reply.begin() + std::size(Wire::kReplyLead);
  std::copy(First, First + Payload, Data.begin());
  return Payload;
}
