#pragma once
// The most recent items of a sequence that may go on for days: the last
// Capacity of them, and how many there were in all. Memory stays the same
// however long the sequence runs.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

template <typename T>
class TRecentHistory {
 public:
  explicit TRecentHistory(size_t Capacity) : FCapacity(Capacity) {}

  void Add(T Item) {
    if (FItems.size() == FCapacity) FItems.pop_front();
    FItems.push_back(std::move(Item));
    ++FTotal;
  }
  // The items still held, oldest first.
  std::vector<T> Items() const { return {FItems.begin(), FItems.end()}; }
  // Every item ever added, including those no longer held.
  uint64_t Total() const { return FTotal; }

 private:
  size_t FCapacity;
  std::deque<T> FItems;
  uint64_t FTotal = 0;
};
