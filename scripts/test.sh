#!/usr/bin/env bash
# The whole test suite, from a clean clone on Debian 12: installs what is
# missing, builds, runs every test and a short run of every benchmark (as
# root, the serial, simulator, console, journal and command-line suites also
# as an ordinary user), builds the whole tree in Release with every warning
# an error, then runs the serial contract and kesmar-cli on real kernel
# serial drivers in a QEMU guest (scripts/test-real-serial.sh), then builds
# and runs them all again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs the Windows build's tests under Wine
# (scripts/test-windows.sh), and last fuzzes the driver and the virtual
# dispenser for a short while (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's time, printed as it ends and again, all together, at the end.
timings=()
stage() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
  echo "== stage '$name' took $((SECONDS - start)) s"
}
print_timings() {
  echo "== stage times"
  printf '%s\n' "${timings[@]}"
}
trap print_timings EXIT

stage "packages" scripts/install-deps.sh

# Each build tree is a preset of CMakePresets.json (default: build,
# release-tests: build-release-tests, sanitize: build-sanitize, fuzz:
# build-fuzz).
run_suite() {
  local preset=$1
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
}

stage "build and tests" run_suite default
# As root, the suites of opening, exclusivity and permissions once more as an
# ordinary user, who meets the exclusive flag and the permission bits.
if [ "$(id -u)" -eq 0 ]; then stage "as an ordinary user" scripts/test-unprivileged.sh build; fi
# The whole tree, tests and benchmarks included, as Release optimises it:
# some warnings (GCC's -Wrestrict among them) come only from the optimiser.
# Every warning is an error there, and ninja goes on to show them all.
release_build() {
  cmake --preset release-tests
  cmake --build --preset release-tests
}
stage "Release build without warnings" release_build
# The serial layer and the command line on the kernel's own serial drivers (a
# 16550 UART and a USB adapter) in a QEMU guest.
stage "real serial drivers (QEMU)" scripts/test-real-serial.sh build
stage "sanitizers" run_suite sanitize

# The Windows build under Wine, reusing the first build's port host.
stage "Windows under Wine" env KESMAR_LINUX_BUILD=build scripts/test-windows.sh

# Each libFuzzer target for KESMAR_FUZZ_SECONDS (15 s) from the seed corpus;
# the two builds above replay the corpus itself.
stage "fuzzing" run_suite fuzz
