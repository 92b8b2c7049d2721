#pragma once
// Runs a piece of a test as an ordinary user, for what root would not show
// (permissions, the exclusive flag): in a child process that, when the test
// runs as root, first becomes nobody. The child's answer comes back as text.
#include <functional>
#include <string>

// The text Body returned in the child, or "child failed: " and why when it
// did not end normally (the message of an exception Body raised, the signal
// that ended it).
std::string RunAsOrdinaryUser(const std::function<std::string()>& Body);
