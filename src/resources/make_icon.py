#!/usr/bin/env python3
"""Draws the application icon (a blue document with a white downward arrow and a green
patch mark) at 16, 32 and 48 pixels and writes sfxpatch.ico. Run it again to remake the
committed icon."""
import struct
import sys


def pixel(x, y, size):
    s = size / 32.0
    u, v = x / s, y / s
    # Document body with a folded corner.
    if 5 <= u < 27 and 2 <= v < 30 and not (u >= 21 and v < 8 and (u - 21) > (v - 2)):
        # Arrow: shaft and head.
        if 14 <= u < 18 and 7 <= v < 18:
            return (255, 255, 255, 255)
        if 9 <= u < 23 and 18 <= v < 24 and abs(u - 16) <= (24 - v) * 1.2:
            return (255, 255, 255, 255)
        if 21 <= u < 27 and 25 <= v < 30:
            return (60, 170, 60, 255)
        return (40, 90, 200, 255)
    if 21 <= u < 27 and 2 <= v < 8 and (u - 21) <= (v - 2):
        return (150, 180, 235, 255)
    return (0, 0, 0, 0)


def image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):
        row = b''
        for x in range(size):
            r, g, b, a = pixel(x + 0.5, y + 0.5, size)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b''
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            if pixel(x + 0.5, y + 0.5, size)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + b''.join(rows) + mask


def main(path):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'sfxpatch.ico')
