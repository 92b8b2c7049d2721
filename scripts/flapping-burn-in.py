#!/usr/bin/env python3
"""A burn-in against virtual dispensers that come and go: on each port a
kesmar-sim --stats is stopped (SIGTERM) LIFE seconds after it published its
port and started again at once, while kesmar-cli burn-in runs on all the
ports. Then each port's summary is held against the sum of its simulators'
--stats lines. Everything goes in a throw-away port map and state folder.

  scripts/flapping-burn-in.py build --ports 31-38 --life 0.1 --duration 90s

Exit status 0 when every port's accepted replies, notes dispensed and notes
rejected equal its simulators', 1 when they differ."""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

STATS = re.compile(r"did frames (\d+), naks (\d+), commands (\d+), replies (\d+), "
                   r"replies taken (\d+), notes dispensed (\d+), notes rejected (\d+)")
FIELDS = ["frames", "naks", "commands", "replies", "taken", "dispensed", "rejected"]
RAW_READ = re.compile(r"(^|\s)1 :  [0-9A-F]")


def port_list(text):
    ports = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        ports += range(int(first), int(last or first) + 1)
    return ports


class Flapper(threading.Thread):
    """Starts, stops and starts again the simulator of one port, summing its stats."""

    def __init__(self, sim, port, life, options, env, stop):
        super().__init__()
        self.command = [sim, "--com", str(port), "--stats"] + options
        self.life, self.env, self.stop = life, env, stop
        self.totals = dict.fromkeys(FIELDS, 0)
        self.lives = self.refused = self.without_stats = 0

    def run(self):
        while not self.stop.is_set():
            sim = subprocess.Popen(self.command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   env=self.env, text=True)
            if " is /dev/" not in sim.stdout.readline():
                sim.wait()  # the previous one's entry is still there, or no pseudo-terminal
                self.refused += 1
                time.sleep(0.01)
                continue
            time.sleep(self.life)
            sim.send_signal(signal.SIGTERM)
            found = STATS.search(sim.stdout.read())
            sim.wait()
            self.lives += 1
            if not found:
                self.without_stats += 1
                continue
            for name, value in zip(FIELDS, found.groups()):
                self.totals[name] += int(value)


def raw_reads(journal):
    with open(journal, errors="replace") as lines:
        return sum(1 for line in lines if RAW_READ.search(line))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder (holds simulator/kesmar-sim and cli/kesmar-cli)")
    parser.add_argument("--ports", default="31-38", help="e.g. 31-38 or 2,3,5")
    parser.add_argument("--life", type=float, default=0.1, help="seconds each simulator lives (0.1)")
    parser.add_argument("--duration", default="90s", help="the burn-in's --duration (90s)")
    parser.add_argument("--sequence", default="status, dispense-upper 2, dispense-both 1 1, test-upper")
    parser.add_argument("--sim-options", default="", help="more kesmar-sim options, e.g. \"--late-ack 1:500\"")
    args = parser.parse_args()
    ports = port_list(args.ports)
    root = tempfile.mkdtemp(prefix="flapping-burn-in-")
    env = dict(os.environ, XDG_CONFIG_HOME=root + "/config", XDG_STATE_HOME=root + "/state", LC_ALL="C.UTF-8")
    stop = threading.Event()
    flappers = [Flapper(os.path.join(args.build, "simulator/kesmar-sim"), port, args.life, args.sim_options.split(),
                        env, stop) for port in ports]
    for flapper in flappers:
        flapper.start()
    burn_in = subprocess.run([os.path.join(args.build, "cli/kesmar-cli"), "burn-in", "--com", ",".join(map(str, ports)),
                              "--duration", args.duration, "--json", "--sequence", args.sequence],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    stop.set()
    for flapper in flappers:
        flapper.join()

    summary = json.loads(burn_in.stdout)
    print(f"burn-in of {len(ports)} ports for {args.duration} (exit {burn_in.returncode}), simulators living "
          f"{args.life} s {args.sim_options}, sequence \"{args.sequence}\"; journals in {root}/state")
    print("port   side  commands  accepted  dispensed  rejected")
    matched = True
    for entry, flapper in zip(summary["ports"], flappers):
        accepted = entry.get("succeeded", 0) + entry.get("failed", {}).get("device-error", 0)
        host = (accepted, entry.get("dispensed", 0), entry.get("rejected", 0))
        sims = (flapper.totals["taken"], flapper.totals["dispensed"], flapper.totals["rejected"])
        matched &= host == sims
        print(f"COM{entry['port']:<3} host {entry.get('commands', 0):9} {host[0]:9} {host[1]:10} {host[2]:9}"
              f"   outages {entry['outages']}, raw reads in the journal {raw_reads(entry['journal'])}")
        print(f"       sims {flapper.totals['commands']:9} {sims[0]:9} {sims[1]:10} {sims[2]:9}"
              f"   {flapper.lives} lives, {flapper.refused} refused starts, {flapper.without_stats} without stats"
              f"{'' if host == sims else '   DIFFER'}")
    print("every port's counts match its simulators'" if matched else "counts differ")
    return 0 if matched else 1


if __name__ == "__main__":
    sys.exit(main())
