#!/usr/bin/env python3
"""Writes the seed corpus of dib_fuzzer: small bitmaps of every layout the decoder reads,
as BMP files (*.bmp) and as packed bitmaps the way resources hold them (*.dib)."""
import os
import struct

W, H = 5, 3
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
TABLE = [(0, 0, 255), (0, 255, 0), (255, 0, 0), (255, 255, 255), (0, 0, 0), (0, 255, 255),
         (128, 64, 32), (10, 20, 30)]


def info(bits, compression=0, height=H, used=0, size=40, masks=None, image=0):
    h = struct.pack("<IiiHHIIiiII", size, W, height, 1, bits, compression, image, 2835, 2835,
                    used, 0)
    if size > 40:
        h += struct.pack("<III", *(masks or (0, 0, 0)))
        h += b"\0" * (size - len(h))
    elif masks:
        h += struct.pack("<III", *masks)
    return h


def table(n):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in (TABLE * 32)[:n])


def rows(bits, value):
    """Rows bottom-up; value(x, y) gives the stored pixel."""
    stride = (W * bits + 31) // 32 * 4
    out = b""
    for y in reversed(range(H)):
        row = bytearray(stride)
        for x in range(W):
            v = value(x, y)
            if bits < 8:
                per = 8 // bits
                row[x // per] |= v << (8 - bits * (x % per + 1))
            else:
                row[x * bits // 8:(x + 1) * bits // 8] = v.to_bytes(bits // 8, "little")
        out += bytes(row)
    return out


def write(name, header, pixels):
    with open(os.path.join(HERE, name + ".dib"), "wb") as f:
        f.write(header + pixels)
    with open(os.path.join(HERE, name + ".bmp"), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0,
                                     14 + len(header)) + header + pixels)


def main():
    os.makedirs(HERE, exist_ok=True)
    index = lambda x, y: (x + y) % 8
    write("bits1", info(1) + table(2), rows(1, lambda x, y: (x + y) % 2))
    write("bits4", info(4) + table(16), rows(4, index))
    write("bits8", info(8) + table(256), rows(8, index))
    write("bits8-used", info(8, used=5) + table(5), rows(8, index))
    write("bits16", info(16), rows(16, lambda x, y: (x * 0x1111 + y * 0x0421) & 0x7FFF))
    write("bits16-565", info(16, 3, masks=(0xF800, 0x07E0, 0x001F)),
          rows(16, lambda x, y: x * 0x3333 + y * 0x0841))
    write("bits24", info(24), rows(24, lambda x, y: x * 0x332211 + y * 0x0F0F0F))
    write("bits32", info(32), rows(32, lambda x, y: 0xAB000000 | (x * 0x332211 + y * 0x0F0F0F)))
    write("bits32-fields", info(32, 3, masks=(0xFF0000, 0xFF00, 0xFF)),
          rows(32, lambda x, y: x * 0x332211 + y * 0x0F0F0F))
    top = rows(24, lambda x, y: x * 0x102030)
    write("bits24-topdown", info(24, height=-H),
          b"".join(top[i:i + 16] for i in reversed(range(0, len(top), 16))))
    write("bits24-v4", info(24, size=108), rows(24, lambda x, y: x * 0x332211))
    write("bits8-v5", info(8, size=124, used=8) + table(8), rows(8, index))
    # Runs: a run, an odd absolute run, end of line, a delta, end of bitmap.
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 0, 0, 5, 6, 0, 1])
    write("rle8", info(8, 1, used=8, image=len(rle8)) + table(8), rle8)
    rle4 = bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 2, 0x67, 0, 1])
    write("rle4", info(4, 2, used=8, image=len(rle4)) + table(8), rle4)


if __name__ == "__main__":
    main()
