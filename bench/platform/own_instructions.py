#!/usr/bin/env python3
"""The instructions a callgrind profile spent outside the virtual chassis.

Usage: own_instructions.py PROFILE INTERPOSED_NAMES_FILE

PROFILE is a callgrind output written with --separate-callers (every
function's cost is kept per chain of callers) and --compress-strings=no.
A cost belongs to the simulator when its function, or any caller in its
chain, is the simulator's: code of the namespace vexa::sim (templates of its
types included), anything in the simulator's preload libraries, or a
function those libraries interpose (open, ioctl, close, stat ... as named in
INTERPOSED_NAMES_FILE, one a line: what the code under test calls there goes
to the simulator first). Prints the instructions of every other cost.
"""
import sys

SIM_OBJECTS = ("libvexa-sim-preload", "libumockdev-preload")


def main():
    profile, names_file = sys.argv[1], sys.argv[2]
    interposed = {n.strip() for n in open(names_file) if n.strip()}

    def sim_name(name):
        # The qualified name ends where its parameters start.
        head = name.split("(", 1)[0]
        return "vexa::sim::" in head or "<vexa::sim::" in head or name in interposed

    def sim_context(ob, fn):
        if any(s in ob for s in SIM_OBJECTS):
            return True
        return any(sim_name(f) for f in fn.split("'"))

    own = 0
    ob = ""
    counting = False
    after_call = False
    for line in open(profile):
        line = line.rstrip("\n")
        if line.startswith("ob="):
            ob = line[3:]
        elif line.startswith("fn="):
            counting = not sim_context(ob, line[3:])
            after_call = False
        elif line.startswith("calls="):
            after_call = True
        elif line and (line[0].isdigit() or line[0] in "+-*"):
            if after_call:
                after_call = False  # the inclusive cost of the call: not own
            elif counting:
                fields = line.split()
                if len(fields) > 1:
                    own += int(fields[1])
    print(own)


if __name__ == "__main__":
    main()
