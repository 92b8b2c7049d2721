# Sourced by run.sh and screenshot.sh: starts kesmar-sim in the background as
# a COM port of the port map and waits until it says which device it made.
# The caller stops it with stop_virtual_dispenser (from an EXIT trap).

virtual_dispenser_pid=""

# start_virtual_dispenser SIM_BINARY COM_NUMBER [SIM_OPTION...]
start_virtual_dispenser() {
  local line
  exec {virtual_dispenser_out}< <(exec "$1" --com "$2" "${@:3}")
  virtual_dispenser_pid=$!
  # Its first line ("kesmar-sim: COM2 is /dev/pts/N") comes once the port is
  # published; end of output instead means it could not start (it said why).
  if ! read -r -u "$virtual_dispenser_out" line; then
    echo "The virtual dispenser did not start." >&2
    return 1
  fi
  echo "$line"
}

stop_virtual_dispenser() {
  if [ -n "$virtual_dispenser_pid" ]; then
    kill "$virtual_dispenser_pid" 2>/dev/null || true
    wait "$virtual_dispenser_pid" 2>/dev/null || true
    virtual_dispenser_pid=""
  fi
}
