/*
 * Matches occasions against the rules in list order, each rule keeping its own count in Seen.
 */
#include "FaultPlan.h"

bool TOccasions::Includes(int64_t Occasion) const {
  // From 3, Every 2 and Times 2 act on occasions 3 and 5.
  if (Occasion < From || (Occasion - From) % Every != 0) return false;
  return !Times || (Occasion - From) / Every < *Times;
}

TFaultRule ShortFormRule(const TFault& Fault) { return {.Fault = Fault, .When = {.Times = Fault.Times}}; }

void TFaultPlan::Inject(const TFault& Fault) {
  for (TRuleState& State : FRules)
    if (State.ShortForm && State.Rule.Fault.Kind == Fault.Kind) {
      // Keeps the rule's place in the order but restarts its count at 0.
      State = {ShortFormRule(Fault), true};
      return;
    }
  FRules.push_back({ShortFormRule(Fault), true});
}

void TFaultPlan::Add(const TFaultRule& Rule) { FRules.push_back({Rule}); }

std::optional<TFault> TFaultPlan::Take(TFaultKind Kind, uint8_t Command) {
  std::optional<TFault> Made;
  for (TRuleState& State : FRules) {
    const TFaultRule& Rule = State.Rule;
    if (Rule.Fault.Kind != Kind || (Rule.When.Command && *Rule.When.Command != Command)) continue;
    // The increment stands before the Made test, so later rules count the occasion even when an
    // earlier one acts.
    if (Rule.When.Includes(++State.Seen) && !Made) Made = Rule.Fault;
  }
  return Made;
}

std::vector<TFaultRule> TFaultPlan::Rules() const {
  std::vector<TFaultRule> Rules;
  for (const TRuleState& State : FRules) Rules.push_back(State.Rule);
  return Rules;
}
