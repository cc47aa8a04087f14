#!/usr/bin/env python3
"""Runs the link that the g++ command it is given would run, with LLVM's lld in place of GNU ld.

CMake's linker launcher for the test programs (tests/CMakeLists.txt): the MinGW GCC is built
with GNU ld as its only linker (-fuse-ld is ignored), which takes one to two seconds of CPU for
each test program against a tenth of a second for lld. The driver is asked for its link line
(g++ -###), so the start files, libraries and their order stay the driver's own; only the LTO
plugin's options, which lld has no use for, are left out.

Usage: link_with_lld.py LLD G++ ARGS...
"""
import os
import shlex
import subprocess
import sys


def collect2_line(driver_output):
    for line in driver_output.splitlines():
        words = shlex.split(line)
        if words and os.path.basename(words[0]) == "collect2":
            return words[1:]
    return None


def without_plugin(args):
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-plugin":
            skip = True
        elif not arg.startswith("-plugin-opt="):
            kept.append(arg)
    return kept


def main():
    if len(sys.argv) < 3:
        sys.exit("link_with_lld.py: usage: link_with_lld.py LLD G++ ARGS...")
    lld, command = sys.argv[1], sys.argv[2:]
    dry = subprocess.run(command + ["-###"], capture_output=True, text=True)
    if dry.returncode != 0:
        sys.stderr.write(dry.stderr)
        sys.exit(dry.returncode)
    args = collect2_line(dry.stderr)
    if args is None:
        sys.stderr.write(dry.stderr)
        sys.exit("link_with_lld.py: the driver named no link step")
    os.execv(lld, [lld] + without_plugin(args))


if __name__ == "__main__":
    main()
