#!/usr/bin/env python3
"""What a user might write instead of tagfind: the same dialogue over the same
map file, decoded with struct. bench/run times it against tagfind.

    peer.py MAP -lotag [-hitag]    (or -hitag alone)
"""
import struct
import sys

SECTOR = struct.Struct("<hh30xhh2x")  # first wall, wall count, lotag, hitag
WALL = struct.Struct("<ii")  # x and y, at the start of a 32-byte record


def answers():
    for line in sys.stdin:
        yield from line.split()


def main():
    path, searches = sys.argv[1], [word.lower().lstrip("-") for word in sys.argv[2:]]
    if "." not in path:
        path += ".map"
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError:
        sys.stdout.write("Cannot open that file")
        return 1
    if len(data) < 24 or struct.unpack_from("<i", data)[0] != 7:
        sys.stdout.write(f"Bad File: {path}")
        return 1
    sectors = max(struct.unpack_from("<h", data, 20)[0], 0)
    walls_at = 24 + 40 * sectors
    walls = max(struct.unpack_from("<h", data, walls_at - 2)[0], 0)
    tokens = answers()
    for search in searches:
        sys.stdout.write(f"\nEnter sector {search} to search for: ")
        sys.stdout.flush()
        value = int(next(tokens))
        field = 2 if search == "lotag" else 3
        for index, sector in enumerate(SECTOR.iter_unpack(data[22:walls_at - 2])):
            if sector[field] != value:
                continue
            first, count = sector[0], sector[1]
            if 0 <= first < 8192:
                x, y = WALL.unpack_from(data, walls_at + 32 * first) if first < walls else (0, 0)
                print(f"    SECTOR {index} contains {count} walls and has co-ords: {x}, {y}")
            else:
                print(f"    SECTOR {index} contains {count} walls and has no co-ords: first wall {first} is out of range")
    return 0


if __name__ == "__main__":
    sys.exit(main())
