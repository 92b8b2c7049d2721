#!/bin/bash
# Runs inside the QEMU guest, chrooted into the host's root, with the guest's
# own /proc, /sys, /dev, /tmp and /run. $1 is the results folder the host
# reads; a file guest-STEP there tells the host a step was reached, and a
# file host-STEP the host makes tells this script the host's part is done.
# KESMAR_GUEST_BOOT says which checks to run (contract or cli), and
# KESMAR_GUEST_BUILD where the build tree is.
set -uo pipefail
results=$1
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8
build=$KESMAR_GUEST_BUILD
cli=$build/cli/kesmar-cli

pass() { echo "PASS $*" >>"$results/summary"; }
fail() { echo "FAIL $*" >>"$results/summary"; }
# check NAME COMMAND...: a check that passes when COMMAND succeeds.
check() {
  local check_title=$1
  shift
  if "$@"; then pass "$check_title"; else fail "$check_title"; fi
}

reached() { : >"$results/guest-$1"; }
host_did() { [ -e "$results/host-$1" ]; }
exists() { [ -e "$1" ]; }
absent() { [ ! -e "$1" ]; }
running() { kill -0 "$1" 2>/dev/null; }
stopped() { ! kill -0 "$1" 2>/dev/null; }
# await SECONDS COMMAND...: until COMMAND succeeds, at most SECONDS.
await() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}
# A background program's status, once it has ended (wait says it).
status_of() { wait "$1"; }

# The devices get the group and mode udev gives serial ports; no udev runs
# here.
dialout=$(getent group dialout | cut -d: -f3)
as_udev_would() { chgrp dialout "$1" && chmod 0660 "$1"; }
await_adapter() { await 10 exists /dev/ttyUSB0 && as_udev_would /dev/ttyUSB0; }

# Each user has a home, configuration, state and runtime folder of its own
# in the guest's /tmp; COM3 is the USB adapter in each one's port map.
ordinary_uid=65534
make_user_folders() {
  local base=$1 owner=$2
  mkdir -p -m 0700 "$base" "$base"/{home,config,state,runtime}
  mkdir -p -m 0700 "$base/config/tovrin-kesmar/ports"
  ln -s /dev/ttyUSB0 "$base/config/tovrin-kesmar/ports/com3"
  chown -R "$owner" "$base"
}
# Command prefixes that run a program as root, as an ordinary user in
# dialout and as one outside it; run in the background, the program keeps
# the pid $! names (each prefix ends by exec'ing it).
as_root=(env HOME=/tmp/root/home XDG_CONFIG_HOME=/tmp/root/config XDG_STATE_HOME=/tmp/root/state XDG_RUNTIME_DIR=/tmp/root/runtime)
user_env=(env HOME=/tmp/user/home XDG_CONFIG_HOME=/tmp/user/config XDG_STATE_HOME=/tmp/user/state XDG_RUNTIME_DIR=/tmp/user/runtime)
as_user=(setpriv --reuid=$ordinary_uid --regid=$ordinary_uid --groups="$dialout" "${user_env[@]}")
as_outsider=(setpriv --reuid=$ordinary_uid --regid=$ordinary_uid --clear-groups "${user_env[@]}")

# --- contract: the serial layer's contract suite, each device the other's peer
contract_checks() {
  local contract=$build/tests/serial_contract/kesmar_serial_contract_tests device peer log
  if ! await_adapter; then fail "the USB adapter appears as /dev/ttyUSB0"; return; fi
  as_udev_would /dev/ttyS1
  if ! await 20 host_did wired; then fail "the host wired the two devices"; return; fi
  for device in /dev/ttyS1 /dev/ttyUSB0; do
    peer=/dev/ttyS1
    [ "$device" = /dev/ttyS1 ] && peer=/dev/ttyUSB0
    log=contract-${device#/dev/}
    # The device pair's cases alone: the pseudo-terminal and virtual line
    # cases run in the ordinary suite. A run that made no case fails.
    check "the serial layer's contract on $device, $peer as its peer" \
      eval 'env KESMAR_CONTRACT_DEVICE=$device KESMAR_CONTRACT_PEER=$peer KESMAR_CONTRACT_MODEM_LINES=1 \
        "$contract" --gtest_filter="Real/*" --gtest_output="xml:$results/$log.xml" >"$results/$log.log" 2>&1 &&
        grep -q "^\[  PASSED  \] [1-9]" "$results/$log.log"'
  done
}

# --- cli: kesmar-cli against a virtual dispenser behind each device ---------

# kesmar-cli's output of the last run_cli, and its status.
out=""
run_cli() {
  local log=$1
  shift
  "$@" >"$results/$log.log" 2>&1
  cli_status=$?
  out=$(cat "$results/$log.log")
}
said() { grep -qF -- "$1" <<<"$out"; }
ended_with() { [ "$cli_status" -eq "$1" ]; }

# The adapter is unplugged while a command waits for the reply the simulator
# will never send: the command ends at once with the failed read, not after
# the reply wait's minute.
unplug_in_reply_wait() {
  local pid started ended
  "${as_root[@]}" "$cli" --com 3 status >"$results/reply-wait.log" 2>&1 &
  pid=$!
  if ! await 60 host_did unplugged-in-reply-wait; then
    fail "the host unplugged the adapter during the reply wait"
    kill "$pid"
    return
  fi
  started=$(date +%s%N)
  if await 5 stopped "$pid"; then
    ended=$(date +%s%N)
    status_of "$pid"
    cli_status=$?
    out=$(cat "$results/reply-wait.log")
    check "a command waiting for its reply ends with the failed read when the adapter goes ($(((ended - started) / 1000000)) ms)" \
      eval 'said "Не удалось прочитать ответ из порта" && said 102 && ended_with 3'
  else
    fail "a command waiting for its reply ends within 5 s of the adapter going"
    kill "$pid"
  fi
  reached reply-wait-checked
  check "the adapter comes back as /dev/ttyUSB0 when plugged in again" await_adapter
}

commands_succeed() {
  local who=$1 port
  for port in 2 3; do
    local as="as_$who[@]"
    run_cli "status-$who-com$port" "${!as}" "$cli" --com $port status
    check "$who: status on COM$port succeeds" eval 'ended_with 0 && said "110 : Error couse: Good"'
  done
}

outsider_refused() {
  local port device
  for port in 2 3; do
    device=/dev/ttyS1
    [ $port = 3 ] && device=/dev/ttyUSB0
    run_cli "outsider-com$port" "${as_outsider[@]}" "$cli" --com $port status
    check "a user outside dialout is refused COM$port and told to join the group" \
      eval 'ended_with 4 && said "this user may not open $device; join its group dialout"'
  done
}

# stty as a second program sees the line as the driver set it up.
line_is_9600_8n1_raw() {
  local settings
  settings=$(stty -F "$1" -a) || return 1
  grep -q 'speed 9600 baud' <<<"$settings" || return 1
  local flag
  for flag in cs8 -parenb -cstopb -icanon -isig -echo -opost -icrnl -ixon; do
    grep -qw -- "$flag" <<<"$settings" || { echo "$1: $flag missing: $settings" >&2; return 1; }
  done
}

# While a burn-in of the ordinary user holds a port, another opener is
# refused and the line shows the driver's settings; once the holder is
# killed outright, the port opens again.
held_port_refused() {
  local port=$1 device=$2 holder lock
  lock=/run/lock/LCK..${device#/dev/}
  "${as_user[@]}" "$cli" burn-in --com "$port" --sequence status --duration 120s >"$results/holder-com$port.log" 2>&1 &
  holder=$!
  if ! await 10 exists "$lock"; then
    fail "the burn-in on COM$port took the port"
    kill "$holder"
    return
  fi
  check "the driver set $device to 9600 8N1 raw" line_is_9600_8n1_raw "$device"
  run_cli "second-com$port" "${as_user[@]}" "$cli" --com "$port" status
  check "a second kesmar-cli on COM$port is refused and told who holds it" \
    eval 'ended_with 4 && said "$device is in use by kesmar-cli"'
  check "a program that takes no lock is kept out of $device by the exclusive flag" \
    eval '! "${as_user[@]}" sh -c "exec 3<>$device" 2>"$results/plain-open-com$port.log" && grep -q "busy" "$results/plain-open-com$port.log"'
  kill -9 "$holder"
  await 5 stopped "$holder"
  wait "$holder" 2>/dev/null
  run_cli "after-kill-com$port" "${as_user[@]}" "$cli" --com "$port" status
  check "COM$port opens again once its holder was killed" eval 'ended_with 0 && said "110 : Error couse: Good"'
}

# A burn-in meets the adapter's outage, counts it and goes on once it is
# back.
burn_in_outage() {
  local pid
  "${as_root[@]}" "$cli" burn-in --com 3 --sequence status --progress-every 1 >"$results/burn-in.log" 2>&1 &
  pid=$!
  reached burn-in-started
  if ! await 60 host_did unplugged-in-burn-in; then
    fail "the host unplugged the adapter during the burn-in"
    kill "$pid"
    return
  fi
  check "the adapter leaves /dev" await 10 absent /dev/ttyUSB0
  check "the burn-in reports the device gone" await 10 grep -q "device gone since" "$results/burn-in.log"
  reached outage-seen
  check "the adapter comes back as /dev/ttyUSB0 during the burn-in" await_adapter
  check "the burn-in's exchanges resumed once the adapter was back" await 30 host_did burn-in-resumed
  kill -INT "$pid"
  if await 5 stopped "$pid"; then
    status_of "$pid"
    cli_status=$?
    out=$(cat "$results/burn-in.log")
    # The summary row: port cycles commands succeeded ... outages lost-s.
    local row succeeded_before
    row=$(grep -E '^COM3( +[0-9.]+)+$' <<<"$out" | tail -n 1)
    succeeded_before=$(sed -n 's/.* ok \([0-9]*\) .*device gone since.*/\1/p' <<<"$out" | head -n 1)
    check "the burn-in counts one outage on COM3, goes on after it and ends as stopped by Ctrl+C" \
      eval 'ended_with 130 && [ "$(awk "{ print \$(NF - 1) }" <<<"$row")" = 1 ] &&
        [ "$(awk "{ print \$4 }" <<<"$row")" -gt "${succeeded_before:-0}" ]'
  else
    fail "the burn-in ends on Ctrl+C"
    kill -9 "$pid"
  fi
}

cli_checks() {
  as_udev_would /dev/ttyS1
  if ! await_adapter; then fail "the USB adapter appears as /dev/ttyUSB0"; return; fi
  make_user_folders /tmp/root 0:0
  make_user_folders /tmp/user $ordinary_uid:$ordinary_uid
  unplug_in_reply_wait
  commands_succeed root
  commands_succeed user
  outsider_refused
  held_port_refused 2 /dev/ttyS1
  held_port_refused 3 /dev/ttyUSB0
  burn_in_outage
}

: >"$results/summary"
case "${KESMAR_GUEST_BOOT:-}" in
  contract) contract_checks ;;
  cli) cli_checks ;;
  *) fail "unknown boot '${KESMAR_GUEST_BOOT:-}'" ;;
esac
reached done
