#!/usr/bin/env bash
# Runs the suites labelled "unprivileged" (serial layer, virtual dispenser,
# console, journal, command line) of an existing build as an ordinary user.
# Root ignores the exclusive flag of a terminal and every permission bit, so
# the tests of opening, exclusivity and permissions prove their point only
# when an ordinary user runs them too.
#   scripts/test-unprivileged.sh BUILD_DIR      (as root)
# The user is kesmar-test (KESMAR_TEST_USER), made if missing, in no group
# that owns serial devices. It gets a home, configuration, state, runtime and
# temporary folder of its own under a fresh folder, removed afterwards.
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR}")
user=${KESMAR_TEST_USER:-kesmar-test}

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: already an ordinary user; run the build's tests directly (ctest -L unprivileged)" >&2
  exit 2
fi
if ! id "$user" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi

# The user's own group, whatever its name.
group=$(id -g "$user")

# The user must reach the build tree; a folder on the way that others may not
# enter (a root home of 0700, say) is opened to this user alone, for entering
# only, with an access list entry.
dir=$build
while [ "$dir" != / ]; do
  if ! setpriv --reuid="$user" --regid="$group" --clear-groups test -x "$dir"; then
    setfacl -m "u:$user:x" "$dir"
  fi
  dir=$(dirname "$dir")
done
# ctest keeps its logs in the build tree.
mkdir -p "$build/Testing/Temporary"
chown -R "$user:" "$build/Testing"

base=$(mktemp -d /tmp/kesmar-unprivileged.XXXXXX)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base"/{home,config,state,runtime,tmp}
chmod 700 "$base/runtime"
chown -R "$user:" "$base"

echo "== the unprivileged suites as $user"
setpriv --reuid="$user" --regid="$group" --clear-groups \
  env -i PATH="$PATH" LANG=C.UTF-8 HOME="$base/home" XDG_CONFIG_HOME="$base/config" XDG_STATE_HOME="$base/state" \
  XDG_RUNTIME_DIR="$base/runtime" TMPDIR="$base/tmp" \
  ctest --test-dir "$build" -L unprivileged --output-on-failure --timeout 300
