// A piece of a test run as an ordinary user tells why it failed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "OrdinaryUser.h"

TEST(OrdinaryUser, AnswersWithWhatTheBodyReturned) {
  EXPECT_EQ(RunAsOrdinaryUser([] { return std::to_string(::geteuid() == 0); }), "0");
}

TEST(OrdinaryUser, AFailureInTheChildIsSaid) {
  EXPECT_EQ(
      RunAsOrdinaryUser([]() -> std::string { throw std::runtime_error("cannot make /tmp/x: Permission denied"); }),
      "child failed: cannot make /tmp/x: Permission denied");
  EXPECT_EQ(RunAsOrdinaryUser([]() -> std::string {
              ::raise(SIGKILL);
              return "";
            }),
            "child failed: ended by signal 9: ");
}
