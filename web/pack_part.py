#!/usr/bin/env python3
"""Packs one of the page's larger parts as it stands in the page: its bytes
compressed as raw DEFLATE (zlib's, at its best level) and written in base64,
which the page's module unpacks when the part is first used.

    pack_part.py INPUT OUTPUT
"""
import base64
import os
import sys
import zlib


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: pack_part.py INPUT OUTPUT\n")
        return 2
    source, target = sys.argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    packed = base64.b64encode(packer.compress(data) + packer.flush())
    part = target + ".part"
    with open(part, "wb") as f:
        f.write(packed)
    os.replace(part, target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
