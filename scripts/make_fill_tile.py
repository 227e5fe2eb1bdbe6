#!/usr/bin/env python3
"""Writes resources/CurveFill.png: the dark seamless grain tiled under the transfer curve.

209 x 209 RGBA. Grain is periodic value noise (its lattice wraps at the tile edge, so the tile
repeats without seams) plus a little per-pixel noise and a few brighter specks. The result is
rescaled so that red spans 8 .. 66 around a mean colour of about (18, 17, 16), alpha 220 .. 255.
Deterministic: the same file every run.
"""
import os
import random
import struct
import zlib

SIZE = 209


def periodic_noise(rng, cells):
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def smooth(t):
        return t * t * (3.0 - 2.0 * t)

    out = []
    for y in range(SIZE):
        row = []
        fy = y * cells / SIZE
        y0 = int(fy)
        ty = smooth(fy - y0)
        for x in range(SIZE):
            fx = x * cells / SIZE
            x0 = int(fx)
            tx = smooth(fx - x0)
            a = lattice[y0 % cells][x0 % cells]
            b = lattice[y0 % cells][(x0 + 1) % cells]
            c = lattice[(y0 + 1) % cells][x0 % cells]
            d = lattice[(y0 + 1) % cells][(x0 + 1) % cells]
            top = a + (b - a) * tx
            bottom = c + (d - c) * tx
            row.append(top + (bottom - top) * ty)
        out.append(row)
    return out


def main():
    rng = random.Random(20260)
    coarse = periodic_noise(rng, 11)
    fine = periodic_noise(rng, 38)
    grain = [[0.0] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            grain[y][x] = 0.45 * coarse[y][x] + 0.35 * fine[y][x] + 0.2 * rng.random()
    for _ in range(60):  # sparse brighter specks
        grain[rng.randrange(SIZE)][rng.randrange(SIZE)] += rng.uniform(0.6, 1.6)

    values = [v for row in grain for v in row]
    mean = sum(values) / len(values)
    lo, hi = min(values), max(values)
    # Red: mean 18, the darkest pixel 8 and the brightest 66 (two linear pieces about the mean).
    def red(v):
        if v <= mean:
            return 8.0 + (v - lo) / (mean - lo) * 10.0
        return 18.0 + (v - mean) / (hi - mean) * 48.0

    raw = bytearray()
    for y in range(SIZE):
        raw.append(0)  # filter type none
        for x in range(SIZE):
            v = grain[y][x]
            r = red(v)
            g = r * 0.94
            b = r * 0.88
            a = 220.0 + (v - lo) / (hi - lo) * 35.0
            raw += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a))))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    target = os.path.join(os.path.dirname(__file__), "..", "resources", "CurveFill.png")
    with open(target, "wb") as f:
        f.write(png)

    reds = [raw[1 + y * (SIZE * 4 + 1) + x * 4] for y in range(SIZE) for x in range(SIZE)]
    print("red", min(reds), max(reds), "mean", sum(reds) / len(reds))


if __name__ == "__main__":
    main()
