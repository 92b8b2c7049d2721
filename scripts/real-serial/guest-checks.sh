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
# The build tree is mounted again at a path of its own, so that the ordinary
# user reaches it whatever the folders above it let others do.
build=/tmp/build
mkdir "$build" && mount --bind "$KESMAR_GUEST_BUILD" "$build"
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

# No udev runs here: this script stands in for it. The devices get the group
# and mode udev gives serial ports, and each USB adapter the stable name
# udev's rules (60-serial.rules) give it under /dev/serial/by-id, its parts
# computed by udev's own usb_id builtin; a link whose device went is removed,
# as udev removes it.
dialout=$(getent group dialout | cut -d: -f3)
by_id=/dev/serial/by-id
as_udev_would() {
  drop_stale_links
  chgrp dialout "$1" && chmod 0660 "$1" || return 1
  local tty=/sys/class/tty/${1#/dev/} properties line bus="" serial="" interface="" port
  [ -e "$tty/device/port_number" ] || return 0
  # The guest's /dev has no /dev/fd for a process substitution.
  properties=$(udevadm test-builtin usb_id "$tty" 2>"$results/usb_id-${1#/dev/}.log")
  while IFS= read -r line; do
    case $line in
      ID_BUS=*) bus=${line#*=} ;;
      ID_SERIAL=*) serial=${line#*=} ;;
      ID_USB_INTERFACE_NUM=*) interface=${line#*=} ;;
    esac
  done <<<"$properties"
  [ -n "$bus" ] && [ -n "$serial" ] && [ -n "$interface" ] || return 1
  port=$(cat "$tty/device/port_number")
  mkdir -p "$by_id" && ln -sfn "../../${1#/dev/}" "$by_id/$bus-$serial-if$interface-port$port"
}
drop_stale_links() {
  local link
  for link in "$by_id"/*; do
    [ -L "$link" ] && [ ! -e "$link" ] && rm -f "$link"
  done
  return 0
}
# await_adapter [DEVICE]: the adapter's device (ttyUSB0 unless said) is
# there and set up as udev would.
await_adapter() { await 10 exists "${1:-/dev/ttyUSB0}" && as_udev_would "${1:-/dev/ttyUSB0}"; }
# The stable name of the adapter with serial number $1.
stable_name() { printf '%s\n' "$by_id"/usb-*_"$1"-if00-port0; }

# Each user has a home, configuration, state and runtime folder of its own
# in the guest's /tmp; COM3 is the USB adapter in each one's port map.
ordinary_uid=65534
make_user_folders() {
  local base=$1 owner=$2
  install -d -m 0700 "$base" "$base"/{home,config,state,runtime} "$base/config/tovrin-kesmar" "$base/config/tovrin-kesmar/ports"
  ln -s /dev/ttyUSB0 "$base/config/tovrin-kesmar/ports/com3"
  chown -R "$owner" "$base"
}
# Command prefixes that run a program as root, as an ordinary user in
# dialout and as one outside it; run in the background, the program keeps
# the pid $! names (each prefix ends by exec'ing it).
as_root=(env HOME=/tmp/root/home XDG_CONFIG_HOME=/tmp/root/config XDG_STATE_HOME=/tmp/root/state XDG_RUNTIME_DIR=/tmp/root/runtime)
user_env=(env HOME=/tmp/user/home XDG_CONFIG_HOME=/tmp/user/config XDG_STATE_HOME=/tmp/user/state XDG_RUNTIME_DIR=/tmp/user/runtime)
as_user=(setpriv --reuid="$ordinary_uid" --regid="$ordinary_uid" --groups="$dialout" "${user_env[@]}")
as_outsider=(setpriv --reuid="$ordinary_uid" --regid="$ordinary_uid" --clear-groups "${user_env[@]}")

# --- contract: the serial layer's contract suite, each device the other's peer

# The device pair's cases alone (the pseudo-terminal and virtual line cases
# run in the ordinary suite), with modem lines; a run that made no case fails.
contract_holds() {
  local log=$results/contract-${1#/dev/}
  KESMAR_CONTRACT_DEVICE=$1 KESMAR_CONTRACT_PEER=$2 KESMAR_CONTRACT_MODEM_LINES=1 \
    "$build/tests/serial_contract/kesmar_serial_contract_tests" --gtest_filter='Real/*' \
    --gtest_output="xml:$log.xml" >"$log.log" 2>&1 &&
    grep -q '^\[  PASSED  \] [1-9]' "$log.log"
}

contract_checks() {
  local device peer
  if ! await_adapter; then fail "the USB adapter appears as /dev/ttyUSB0"; return; fi
  as_udev_would /dev/ttyS1
  if ! await 20 host_did wired; then fail "the host wired the two devices"; return; fi
  for device in /dev/ttyS1 /dev/ttyUSB0; do
    peer=/dev/ttyS1
    [ "$device" = /dev/ttyS1 ] && peer=/dev/ttyUSB0
    check "the serial layer's contract on $device, $peer as its peer" contract_holds "$device" "$peer"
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
status_was_good() { ended_with 0 && said "110 : Error couse: Good"; }
read_failed_on_lost_device() { ended_with 3 && said "102 : Не удалось прочитать ответ из порта"; }
told_to_join_dialout() { ended_with 4 && said "this user may not open $1; join its group dialout"; }
opens_for_the_driver() { ended_with 0 && said "It opens as the driver opens it"; }
told_who_holds() { ended_with 4 && said "$1 is in use by kesmar-cli"; }
# A program that takes no lock, run by the ordinary user: its open fails
# with EBUSY.
plain_open_refused() {
  ! "${as_user[@]}" sh -c "exec 3<>$1" 2>"$results/$2.log" && grep -q "busy" "$results/$2.log"
}
# The burn-in's summary (its JSON) counts one outage and more successes than
# its progress line showed when the device went.
outage_counted_and_resumed() {
  local before
  before=$(sed -n 's/.* ok \([0-9]*\) .*device gone since.*/\1/p' "$results/burn-in.log" | head -n 1)
  python3 -c '
import json, sys
port = json.load(open(sys.argv[1]))["ports"][0]
sys.exit(not (port["outages"] == 1 and port["succeeded"] > int(sys.argv[2])))
' "$results/burn-in.json" "${before:-0}"
}

# The adapter is unplugged while a command waits for the reply the simulator
# will never send: the command ends at once with the failed read, not after
# the reply wait's minute.
unplug_in_reply_wait() {
  local pid started ended
  "${as_root[@]}" "$cli" --com 3 status >"$results/reply-wait.log" 2>&1 &
  pid=$!
  # The ACK has come ("150 : <-ASC"): the command now waits for the reply.
  if ! await 30 grep -qF "150 : <-ASC" "$results/reply-wait.log"; then
    fail "the command on COM3 got the device's ACK"
    kill "$pid"
    return
  fi
  reached in-reply-wait
  if ! await 30 host_did unplugged-in-reply-wait; then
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
      read_failed_on_lost_device
  else
    fail "a command waiting for its reply ends within 5 s of the adapter going"
    kill "$pid"
  fi
  reached reply-wait-checked
  check "the adapter comes back as /dev/ttyUSB0 when plugged in again" await_adapter
}

commands_succeed() {
  local who=$1 port
  local -n as=as_$who
  for port in 2 3; do
    run_cli "status-$who-com$port" "${as[@]}" "$cli" --com $port status
    check "$who: status on COM$port succeeds" status_was_good
  done
}

outsider_refused() {
  local port device
  for port in 2 3; do
    device=/dev/ttyS1
    [ $port = 3 ] && device=/dev/ttyUSB0
    run_cli "outsider-com$port" "${as_outsider[@]}" "$cli" --com $port status
    check "a user outside dialout is refused COM$port and told to join the group" told_to_join_dialout "$device"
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
# killed outright, the port opens again: the kernel drops the exclusive flag
# with the last close, and the lock file of a dead process is stale.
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
  check "a second kesmar-cli on COM$port is refused and told who holds it" told_who_holds "$device"
  check "a program that takes no lock is kept out of $device by the exclusive flag" \
    plain_open_refused "$device" "plain-open-com$port"
  kill -9 "$holder"
  await 5 stopped "$holder"
  wait "$holder" 2>/dev/null
  # Opened as the driver opens it, without an exchange: the reply the killed
  # burn-in was being sent may still be on its way.
  run_cli "after-kill-com$port" "${as_user[@]}" "$cli" ports --check "$port"
  check "COM$port opens again once its holder was killed" opens_for_the_driver
}

# A burn-in on COM3, mapped by the adapter's stable name, meets the
# adapter's outage. A second adapter comes in meanwhile and takes
# /dev/ttyUSB0, so the first comes back as /dev/ttyUSB1 under the same
# stable name: the burn-in counts one outage and goes on through the link,
# and its journal says where the port leads now.
burn_in_outage() {
  local pid stable
  stable=$(stable_name KSM0001)
  check "the adapter has a stable name ($stable)" exists "$stable"
  ln -sfn "$stable" /tmp/root/config/tovrin-kesmar/ports/com3
  "${as_root[@]}" "$cli" burn-in --com 3 --sequence status --progress-every 1 --json \
    >"$results/burn-in.json" 2>"$results/burn-in.log" &
  pid=$!
  reached burn-in-started
  if ! await 60 host_did unplugged-in-burn-in; then
    fail "the host unplugged the adapter during the burn-in"
    kill "$pid"
    return
  fi
  check "the adapter leaves /dev" await 10 absent /dev/ttyUSB0
  drop_stale_links
  check "the burn-in reports the device gone" await 10 grep -q "device gone since" "$results/burn-in.log"
  reached outage-seen
  check "a second adapter, plugged in meanwhile, takes /dev/ttyUSB0" second_adapter_in
  note_adapters "the second adapter plugged in"
  reached second-adapter-in
  check "the first adapter comes back as /dev/ttyUSB1 under its stable name" adapter_back_as /dev/ttyUSB1 "$stable"
  note_adapters "the first adapter plugged in again"
  check "the burn-in's exchanges resumed through the stable name" await 30 host_did burn-in-resumed
  kill -INT "$pid"
  if await 5 stopped "$pid"; then
    status_of "$pid"
    cli_status=$?
    check "the burn-in ends as stopped by Ctrl+C" ended_with 130
    check "the burn-in counts one outage on COM3 and goes on after it" outage_counted_and_resumed
  else
    fail "the burn-in ends on Ctrl+C"
    kill -9 "$pid"
  fi
  cp "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["ports"][0]["journal"])' \
    "$results/burn-in.json")" "$results/burn-in-journal.log"
  check "the burn-in's journal notes that COM3 now leads to /dev/ttyUSB1" \
    grep -qF "Init COM3: /tmp/root/config/tovrin-kesmar/ports/com3 -> /dev/ttyUSB1" "$results/burn-in-journal.log"
  ports_name_both_adapters "$stable" "$(stable_name KSM0002)"
}

second_adapter_in() { await_adapter /dev/ttyUSB0 && exists "$(stable_name KSM0002)"; }
adapter_back_as() { await_adapter "$1" && [ "$(readlink -f "$2")" = "$1" ]; }
# What the guest has of its adapters, for a reader of the results.
note_adapters() { { echo "== $1"; ls -l /dev/ttyUSB* "$by_id"; } >>"$results/adapters.log" 2>&1; }

# `ports` names each adapter by its ids, serial number and stable name: the
# first as COM3's device, the second among the unmapped devices with the
# line that maps it by its stable name.
ports_name_both_adapters() {
  local first=$1 second=$2
  run_cli ports-json "${as_root[@]}" "$cli" ports --json
  check "ports --json gives both adapters' driver, ids, names, serial numbers and stable names" \
    python3 - "$results/ports-json.log" "$first" "$second" 2>"$results/ports-json-check.log" <<'PY'
import json, sys
listing = json.load(open(sys.argv[1]))
first, second = sys.argv[2:4]
def adapter(entry, serial, stable):
    usb = entry["usb"]
    assert entry["by_id"] == stable, entry
    assert usb["driver"] == "ftdi_sio" and usb["vendor_id"] == "0403" and usb["product_id"] == "6001", usb
    assert usb["maker"] and usb["product"] and usb["serial"] == serial, usb
com3 = [port for port in listing["ports"] if port["port"] == 3]
assert com3 and com3[0]["device"] == "/dev/ttyUSB1", listing["ports"]
adapter(com3[0], "KSM0001", first)
unmapped = [entry for entry in listing["unmapped"] if entry["device"] == "/dev/ttyUSB0"]
assert unmapped and unmapped[0]["name"] == second, listing["unmapped"]
adapter(unmapped[0], "KSM0002", second)
assert "ln -s " + second + " " in unmapped[0]["advice"], unmapped[0]
PY
  run_cli ports "${as_root[@]}" "$cli" ports
  check "ports shows both adapters with their ids, serial numbers and the first one's stable name" \
    ports_table_names_both "$first" "$second"
}
ports_table_names_both() {
  said "USB 0403:6001" && said "serial number KSM0001, driver ftdi_sio" && said "serial number KSM0002" &&
    said "stable name $1" && said "$2 (/dev/ttyUSB0)" && said "ln -s $2 "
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
reached "booted"
case "${KESMAR_GUEST_BOOT:-}" in
  contract) contract_checks ;;
  cli) cli_checks ;;
  *) fail "unknown boot '${KESMAR_GUEST_BOOT:-}'" ;;
esac
dmesg >"$results/dmesg.log" 2>&1
reached "done"
