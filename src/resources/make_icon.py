#!/usr/bin/env python3
"""Draws the application icon (a blue document with a white downward arrow and a green
patch mark) at 16, 32 and 48 pixels and writes sfxpatch.ico. Run it again to remake the
committed icon.

The drawing has hard edges and four colours, so the small sizes are stored with a 16-colour
palette and the transparency mask: the same pixels as true colour with alpha, in a sixth of
the bytes that every download of the installer carries. The largest is stored as PNG, which
Windows takes in an icon since Vista and which holds it in a fifth of even that."""
import struct
import sys
import zlib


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


PALETTE = [(0, 0, 0), (255, 255, 255), (60, 170, 60), (40, 90, 200), (150, 180, 235)]


def image(size):
    colours = PALETTE + [(0, 0, 0)] * (16 - len(PALETTE))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in colours)
    stride = ((size * 4 + 31) // 32) * 4
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray(stride)
        for x in range(size):
            r, g, b, a = pixel(x + 0.5, y + 0.5, size)
            index = PALETTE.index((r, g, b)) if a else 0
            row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        rows.append(bytes(row))
    mask_stride = ((size + 31) // 32) * 4
    mask = b''
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            if pixel(x + 0.5, y + 0.5, size)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + palette + b''.join(rows) + mask


def png_image(size):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''
    for y in range(size):
        rows += b'\0' + b''.join(bytes(pixel(x + 0.5, y + 0.5, size)) for x in range(size))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
            chunk(b'IEND', b''))


def main(path):
    # (size, colours in the directory, bits a pixel, image)
    entries = [(16, 16, 4, image(16)), (32, 16, 4, image(32)), (48, 0, 32, png_image(48))]
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for s, colours, bits, data in entries:
        out += struct.pack('<BBBBHHII', s, s, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(data for _, _, _, data in entries))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'sfxpatch.ico')
