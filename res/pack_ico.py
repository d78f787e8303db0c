#!/usr/bin/env python3
"""Pack an .ico file from binary PPM colour images and PGM masks.

Usage: pack_ico.py OUT.ico BPP:COLOUR.ppm:MASK.pgm [...]

BPP is 4, 8 or 24. For 4 and 8 bits the colour image must have at most 15 or
255 distinct colours among its opaque pixels (one palette slot is kept for
black). In the mask, a value of 128 or more means opaque. Transparent pixels
are stored as black with the AND bit set, as the icon format expects.

Each image is stored as BITMAPINFOHEADER, palette, XOR bitmap (bottom-up,
rows padded to 4 bytes) and a 1-bit AND mask (same row rule).
"""

import struct
import sys


def read_pnm(path, magic):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1  # one whitespace byte before the raster
    if fields[0] != magic:
        sys.exit(f"{path}: expected {magic.decode()}, got {fields[0].decode()}")
    width, height, maxval = (int(x) for x in fields[1:])
    if maxval != 255:
        sys.exit(f"{path}: maxval {maxval}, need 255")
    channels = 3 if magic == b"P6" else 1
    raster = data[pos:pos + width * height * channels]
    if len(raster) != width * height * channels:
        sys.exit(f"{path}: short raster")
    return width, height, raster


def row_stride(width, bpp):
    return ((width * bpp + 31) // 32) * 4


def build_image(bpp, ppm, pgm):
    width, height, rgb = read_pnm(ppm, b"P6")
    mwidth, mheight, mask = read_pnm(pgm, b"P5")
    if (width, height) != (mwidth, mheight):
        sys.exit(f"{ppm} and {pgm} differ in size")
    if width > 256 or height > 256:
        sys.exit(f"{ppm}: larger than 256 pixels")

    opaque = [mask[i] >= 128 for i in range(width * height)]
    pixels = [tuple(rgb[3 * i:3 * i + 3]) if opaque[i] else (0, 0, 0)
              for i in range(width * height)]

    palette = []
    index = {}
    if bpp in (4, 8):
        colours = sorted(set(pixels) | {(0, 0, 0)})
        limit = 1 << bpp
        if len(colours) > limit:
            sys.exit(f"{ppm}: {len(colours)} colours do not fit in {bpp} bits")
        palette = colours + [(0, 0, 0)] * (limit - len(colours))
        index = {c: i for i, c in enumerate(colours)}
    elif bpp != 24:
        sys.exit(f"unsupported depth {bpp}")

    xor = bytearray()
    xstride = row_stride(width, bpp)
    for y in range(height - 1, -1, -1):
        row = pixels[y * width:(y + 1) * width]
        line = bytearray()
        if bpp == 24:
            for r, g, b in row:
                line += bytes((b, g, r))
        elif bpp == 8:
            line += bytes(index[c] for c in row)
        else:
            for x in range(0, width, 2):
                hi = index[row[x]]
                lo = index[row[x + 1]] if x + 1 < width else 0
                line.append((hi << 4) | lo)
        line += b"\0" * (xstride - len(line))
        xor += line

    andmask = bytearray()
    astride = row_stride(width, 1)
    for y in range(height - 1, -1, -1):
        line = bytearray(astride)
        for x in range(width):
            if not opaque[y * width + x]:
                line[x // 8] |= 0x80 >> (x % 8)
        andmask += line

    header = struct.pack("<IiiHHIIiiII",
                         40, width, height * 2, 1, bpp, 0,
                         len(xor) + len(andmask), 0, 0, 0, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    blob = header + pal + bytes(xor) + bytes(andmask)
    colour_count = 16 if bpp == 4 else 0
    return width, height, colour_count, bpp, blob


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out = argv[1]
    images = []
    for item in argv[2:]:
        bpp, ppm, pgm = item.split(":", 2)
        images.append(build_image(int(bpp), ppm, pgm))

    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, colours, bpp, blob in images:
        data += struct.pack("<BBBBHHII",
                            width % 256, height % 256, colours, 0,
                            1, bpp, len(blob), offset)
        offset += len(blob)
    for *_, blob in images:
        data += blob
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
