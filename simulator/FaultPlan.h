#pragma once
// Which faults the virtual dispenser makes and when: a list of rules, each a
// fault and the occasions of its kind it is made on. kesmar-sim's flags and a
// scenario's events both end up here.
#include <cstdint>
#include <optional>
#include <vector>

#include "Faults.h"

// The occasions a rule acts on, counted by the rule itself from 1: those of
// its command if it names one, else all of its kind.
struct TOccasions {
  std::optional<uint8_t> Command{};  // a command byte
  int64_t From = 1;                  // the first occasion acted on
  int64_t Every = 1;                 // then every so many
  std::optional<int64_t> Times{};    // how often at most; none: to the end

  bool Includes(int64_t Occasion) const;
};

struct TFaultRule {
  TFault Fault{};  // what is done; its Times is the short form's and plays no part here
  TOccasions When{};
};

// The short form: the fault on the next Fault.Times occasions of its kind.
TFaultRule ShortFormRule(const TFault& Fault);

class TFaultPlan {
 public:
  // The short form, in place of the last one of its kind given so.
  void Inject(const TFault& Fault);
  // A rule beside every other.
  void Add(const TFaultRule& Rule);
  // An occasion of Kind in an exchange of Command: every rule of the kind
  // counts it; the fault of the first one that acts on it, if any.
  std::optional<TFault> Take(TFaultKind Kind, uint8_t Command);
  // Every rule, in the order they act.
  std::vector<TFaultRule> Rules() const;

 private:
  struct TRuleState {
    TFaultRule Rule;
    bool ShortForm = false;
    int64_t Seen = 0;  // occasions counted so far
  };
  std::vector<TRuleState> FRules;
};
