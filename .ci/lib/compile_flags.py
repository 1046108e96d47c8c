#!/usr/bin/env python3
"""Checks that every source of the tool for one platform was compiled with the given flags.

    compile_flags.py COMPILE_COMMANDS SRC_DIR PLATFORM FLAG...

The sources are SRC_DIR's .cpp files but those named for the other platform
(PLATFORM is posix or windows): each must have a compile command in
COMPILE_COMMANDS, and every command for it must hold every FLAG.
"""
import json
import os
import shlex
import sys


def main():
    commands_file, src, platform, *required = sys.argv[1:]
    other = {"posix": "_windows.cpp", "windows": "_posix.cpp"}[platform]
    sources = sorted(
        os.path.join(src, name) for name in os.listdir(src) if name.endswith(".cpp") and not name.endswith(other)
    )
    seen = {}
    with open(commands_file) as commands:
        for entry in json.load(commands):
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            if os.path.dirname(path) == src:
                args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
                seen.setdefault(path, []).append(args)
    bad = False
    for source in sources:
        if source not in seen:
            print(f"FAILED: {source} has no compile command", file=sys.stderr)
            bad = True
            continue
        for args in seen[source]:
            missing = [flag for flag in required if flag not in args]
            if missing:
                print(f"FAILED: {source} is compiled without {' '.join(missing)}", file=sys.stderr)
                bad = True
    print(f"{len(sources)} sources of the tool checked in {sum(len(v) for v in seen.values())} compile commands")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
