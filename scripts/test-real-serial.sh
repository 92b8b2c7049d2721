#!/usr/bin/env bash
# Runs the serial layer and kesmar-cli on real kernel serial drivers: Debian's
# own kernel boots under QEMU (software emulation) with a 16550 UART (8250
# driver, /dev/ttyS1) and an emulated FTDI USB adapter (ftdi_sio driver,
# /dev/ttyUSB0), and runs this build's programs unchanged, chrooted into the
# host's root shared read-only.
#   scripts/test-real-serial.sh BUILD_DIR
# Two boots:
#   contract  the two guest devices wired to each other through the host
#             (socat between QEMU's pseudo-terminals); the serial layer's
#             contract suite runs on each with the other as its peer.
#   cli       each device wired to a virtual dispenser on the host; kesmar-cli
#             as root, as an ordinary user in dialout and as one outside it;
#             the USB adapter unplugged and plugged back through QMP during a
#             reply wait and during a burn-in, where a second adapter takes
#             its ttyUSB number meanwhile.
# The kernel package is fetched with apt-get download and unpacked under
# BUILD_DIR/real-serial (kept for the next run); nothing is installed.
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
cache=$build/real-serial

cli=$build/cli/kesmar-cli
sim=$build/simulator/kesmar-sim
contract=$build/tests/serial_contract/kesmar_serial_contract_tests
for program in "$cli" "$sim" "$contract"; do
  if [ ! -x "$program" ]; then
    echo "$0: $program is missing; build the tree first (cmake --build $build)" >&2
    exit 2
  fi
done

# Everything this script starts, stopped on the way out whatever happens.
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap stop_all EXIT

# --- the kernel and the initramfs --------------------------------------------

# The ELF kernel inside the bzImage: QEMU boots it through its PVH entry,
# which skips the slow decompression under software emulation. Debian
# compresses it with xz; the first offset of xz's magic that unpacks to an
# ELF file is the payload.
extract_elf_kernel() {
  local image=$1 out=$2 offset
  for offset in $(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$image" | cut -d: -f1); do
    # xz stops reading at the end of its stream, so tail's status is no
    # guide; the magic of what came out is.
    tail -c +$((offset + 1)) "$image" | xz -dc --single-stream >"$out" 2>/dev/null || true
    if [ "$(head -c 4 "$out" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      return 0
    fi
  done
  echo "$0: no xz-compressed ELF kernel found in $image" >&2
  return 1
}

# Copies module $1 and, first, the modules it depends on (read from the
# module's own depends= field) into $module_dest, appending to $module_order.
add_module() {
  local name=$1 file dependency
  grep -qx "$name" "$module_order" 2>/dev/null && return 0
  file=$(find "$module_tree" -name "$name.ko" -print -quit)
  if [ -z "$file" ]; then
    echo "$0: the kernel has no module $name" >&2
    return 1
  fi
  for dependency in $(LC_ALL=C tr '\0' '\n' <"$file" | LC_ALL=C sed -n 's/^depends=//p' | tr , ' '); do
    add_module "$dependency"
  done
  cp "$file" "$module_dest/"
  echo "$name" >>"$module_order"
}

# Fetches the kernel the linux-image-amd64 metapackage names into the cache
# once: its ELF kernel and the modules the guest loads.
prepare_kernel() {
  local package unpack
  package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }')
  if [ -z "$package" ]; then
    echo "$0: apt knows no linux-image-amd64; run apt-get update first" >&2
    return 1
  fi
  kernel=$cache/$package
  [ -f "$kernel/vmlinux" ] && return 0
  echo "== fetching $package"
  mkdir -p "$cache"
  rm -rf "$cache"/unpack.* # what a run that failed half-way left
  unpack=$(mktemp -d "$cache/unpack.XXXXXX")
  # Run as root, apt fetches as its own unprivileged user, which must be
  # able to write the folder.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$unpack"; fi
  (cd "$unpack" && apt-get download -q "$package")
  dpkg-deb -x "$unpack"/*.deb "$unpack/tree"
  mkdir -p "$unpack/kernel/modules"
  module_tree=$unpack/tree/lib/modules
  module_dest=$unpack/kernel/modules
  module_order=$module_dest/order
  local module
  for module in 9p 9pnet_virtio virtio_pci xhci-pci ftdi_sio; do add_module "$module"; done
  extract_elf_kernel "$unpack"/tree/boot/vmlinuz-* "$unpack/kernel/vmlinux"
  rm -rf "$kernel"
  mv "$unpack/kernel" "$kernel"
  rm -rf "$unpack"
}

# busybox, the modules and the guest's first process; made anew each run
# (it takes a moment) so that a changed init is never stale.
prepare_initramfs() {
  local root
  root=$(mktemp -d "$cache/initramfs.XXXXXX")
  mkdir -p "$root"/{bin,proc,sys,dev}
  cp /bin/busybox "$root/bin/busybox"
  cp -r "$kernel/modules" "$root/modules"
  cp "$here/real-serial/init" "$root/init"
  (cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null) >"$cache/initramfs.cpio"
  rm -rf "$root"
}

# --- one boot ------------------------------------------------------------------

# The boot's folder: QEMU's output, the guest's console and the results
# share, through which guest and host also tell each other what happened.
run=""
qemu_pid=""
qemu_crashed=""  # the last boot's QEMU ended on SIGSEGV

begin_boot() {
  run=$cache/$1
  qemu_pid=""
  qemu_crashed=""
  rm -rf "$run"
  mkdir -p "$run/results"
}

# start_qemu BOOT [QEMU_OPTION...]: boots the guest for BOOT in the background.
start_qemu() {
  local boot=$1
  shift
  qemu-system-x86_64 -accel tcg -M pc -m 512 -smp 1 -nodefaults -display none -monitor none -no-reboot \
    -kernel "$kernel/vmlinux" -initrd "$cache/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1 KESMAR_GUEST_SCRIPT=$here/real-serial/guest-checks.sh KESMAR_GUEST_BOOT=$boot KESMAR_GUEST_BUILD=$build" \
    -serial "file:$run/console.log" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$run/results,mount_tag=results,security_model=none" \
    -qmp "unix:$run/qmp.sock,server=on,wait=off" \
    "$@" </dev/null >"$run/qemu.log" 2>&1 &
  qemu_pid=$!
  pids+=("$qemu_pid")
}

# await SECONDS WHAT COMMAND...: until COMMAND succeeds, while the guest runs.
await() {
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    if [ $SECONDS -ge $deadline ] || { [ -n "$qemu_pid" ] && ! kill -0 "$qemu_pid" 2>/dev/null; }; then
      echo "$0: gave up waiting for $what" >&2
      return 1
    fi
    sleep 0.05
  done
}

guest_reached() { [ -e "$run/results/guest-$1" ]; }
tell_guest() { : >"$run/results/host-$1"; }

# The host pseudo-terminal QEMU made for chardev $1.
qemu_pty() { sed -n "s|^char device redirected to \(/dev/pts/[0-9]*\) (label $1)\$|\1|p" "$run/qemu.log"; }
has_qemu_ptys() { [ -n "$(qemu_pty uart)" ] && [ -n "$(qemu_pty usb)" ]; }

# Lines in file $1 that match $2, at least $3 of them.
has_lines() { [ "$(grep -c -- "$2" "$1" 2>/dev/null)" -ge "$3" ]; }

# The adapter's serial number makes its stable name in the guest; a second
# adapter (serial number KSM0002) comes in during the cli boot, its line
# written to a file: QEMU attaches a usb-serial device only once its line
# is open, which a null line never is.
usb_adapter=(-device qemu-xhci,id=xhci -device usb-serial,bus=xhci.0,chardev=usb,id=ftdi,serial=KSM0001)

# Waits for the guest to power off, then judges its results: every check
# passed and the guest finished.
finish_boot() {
  local boot=$1 status=0
  if ! timeout 180 tail --pid="$qemu_pid" -f /dev/null; then
    echo "$0: the $boot guest did not end within 3 minutes" >&2
    status=1
  elif wait "$qemu_pid"; [ $? -eq $((128 + 11)) ]; then
    qemu_crashed=yes
  fi
  stop_all
  echo "== $boot: the guest's checks"
  cat "$run/results/summary" 2>/dev/null || true
  if [ ! -e "$run/results/guest-done" ]; then
    echo "$0: the $boot guest did not finish its checks; its console and QEMU's output:" >&2
    tail -n 40 "$run/console.log" "$run/qemu.log" >&2 || true
    status=1
  elif grep -q '^FAIL' "$run/results/summary"; then
    status=1
  fi
  if [ $status -ne 0 ]; then
    echo "== $boot: details in $run/results"
    local log
    for log in "$run"/results/*.log; do
      [ -e "$log" ] && { echo "-- $log"; tail -n 60 "$log"; }
    done
  fi
  return $status
}

# The host's part of a boot failed: the guest is stopped at once rather than
# left to wait for it, and the boot is judged on what it did.
host_part_failed() {
  echo "$0: the host's part of the $1 boot stopped short" >&2
  kill "$qemu_pid" 2>/dev/null || true
}

# The UART's far end is the adapter's: what one device sends, the other
# receives.
wire_devices_together() {
  await 20 "QEMU's pseudo-terminals" has_qemu_ptys || return 1
  socat "$(qemu_pty uart),rawer" "$(qemu_pty usb),rawer" &
  pids+=($!)
  tell_guest wired
}

contract_boot() {
  begin_boot contract
  start_qemu contract -chardev pty,id=uart -device isa-serial,chardev=uart,index=1 -chardev pty,id=usb "${usb_adapter[@]}"
  wire_devices_together || host_part_failed contract
  finish_boot contract
}

# start_sim NAME COM [OPTION...]: a virtual dispenser of its own whose trace
# goes to $run/NAME.trace; sets sim_pty to its pseudo-terminal.
start_sim() {
  local name=$1 com=$2 trace=$run/$1.trace
  shift 2
  mkdir -p "$run/host-config"
  XDG_CONFIG_HOME=$run/host-config "$sim" --com "$com" --trace "$@" >"$trace" 2>&1 &
  pids+=($!)
  await 10 "the virtual dispenser $name" has_lines "$trace" ' is /dev/pts/' 1 || return 1
  sim_pty=$(sed -n 's|^kesmar-sim: COM[0-9]* is \(/dev/pts/[0-9]*\)$|\1|p' "$trace")
}

frames_to_usb_sim() { grep -c 'host -> dev' "$run/usb-sim.trace" || true; }
# More than $1 frames have come to the adapter's simulator, by $2 at least.
usb_sim_got_frames() { has_lines "$run/usb-sim.trace" 'host -> dev' $(($1 + $2)); }

# The host's part of the cli boot: the adapter unplugged and plugged back
# in as the guest's checks reach each point.
unplug_and_plug_adapter() {
  local qmp=("$here/real-serial/qmp.py" "$run/qmp.sock") frames
  # The guest's boot takes long on a loaded machine under emulation; the
  # checks' own deadlines start once it is up.
  await 300 "the guest's boot" guest_reached booted || return 1
  # The adapter goes while the command waits for its reply (it has had the
  # simulator's ACK), and comes back once the guest has seen the end.
  await 60 "the command's reply wait" guest_reached in-reply-wait || return 1
  "${qmp[@]}" unplug ftdi || return 1
  tell_guest unplugged-in-reply-wait
  await 30 "the guest's check of the reply wait" guest_reached reply-wait-checked || return 1
  "${qmp[@]}" plug ftdi xhci.0 usb KSM0001 || return 1

  # The burn-in: unplugged once it has run a few exchanges, plugged back once
  # the guest has seen the outage, and the guest told once exchanges have
  # resumed on the simulator.
  await 60 "the burn-in" guest_reached burn-in-started || return 1
  frames=$(frames_to_usb_sim)
  await 30 "the burn-in's exchanges" usb_sim_got_frames "$frames" 3 || return 1
  "${qmp[@]}" unplug ftdi || return 1
  tell_guest unplugged-in-burn-in
  await 30 "the guest's sight of the outage" guest_reached outage-seen || return 1
  # A second adapter first, so that it takes ttyUSB0 and the first one
  # comes back as ttyUSB1.
  "${qmp[@]}" plug second xhci.0 spare KSM0002 || return 1
  await 30 "the second adapter in the guest" guest_reached second-adapter-in || return 1
  frames=$(frames_to_usb_sim)
  "${qmp[@]}" plug ftdi xhci.0 usb KSM0001 || return 1
  await 30 "the burn-in's exchanges after the outage" usb_sim_got_frames "$frames" 3 || return 1
  tell_guest burn-in-resumed
}

cli_boot() {
  begin_boot cli
  local uart_sim usb_sim
  start_sim uart-sim 2 || return 1
  uart_sim=$sim_pty
  # The first frame on the adapter is ACKed and never answered: the guest
  # unplugs the adapter while its command waits for that reply.
  start_sim usb-sim 3 --silent 1 || return 1
  usb_sim=$sim_pty
  start_qemu cli -chardev "serial,id=uart,path=$uart_sim" -device isa-serial,chardev=uart,index=1 \
    -chardev "serial,id=usb,path=$usb_sim" "${usb_adapter[@]}" -chardev "file,id=spare,path=$run/spare.out"
  unplug_and_plug_adapter || host_part_failed cli
  finish_boot cli
}

# QEMU 7.2 itself has been seen to crash (SIGSEGV) on about one unplug of
# the emulated adapter in twenty: such a boot shows nothing of ours, so it
# is run once more, and the crash is said.
boot_past_emulator_crash() {
  "$1" && return 0
  [ -n "$qemu_crashed" ] || return 1
  echo "$0: QEMU crashed (SIGSEGV) during the $1 boot, not a failure of the guest's checks; booting once more" >&2
  "$1"
}

prepare_kernel
prepare_initramfs
status=0
boot_past_emulator_crash contract_boot || status=1
boot_past_emulator_crash cli_boot || status=1
exit $status
