"""Generates every surface texture of the scene into <media>/textures.

Pure standard-library Python: procedural noise, a few hand-placed shapes,
and our own PNG writer.  Every texture is seeded, so a rerun gives the same
files.  Run: python3 tools/media/textures.py data/media
"""

import math
import os
import random
import sys

from noise import fbm_field
from pngio import clamp, lerp, smoothstep, write_png


class Image:
    def __init__(self, width, height, channels=3):
        self.w = width
        self.h = height
        self.c = channels
        self.px = [0.0] * (width * height * channels)

    def set(self, x, y, colour):
        at = (y * self.w + x) * self.c
        self.px[at:at + self.c] = colour

    def get(self, x, y):
        at = (y * self.w + x) * self.c
        return self.px[at:at + self.c]

    def save(self, path):
        write_png(path, self.w, self.h, self.c, self.px)


def mix(a, b, t):
    return [lerp(a[i], b[i], t) for i in range(len(a))]


def scale(colour, k):
    return [v * k for v in colour]


def grain_field(width, height, seed, along_x=True):
    """Wood grain: long streaks along one axis, tileable."""
    if along_x:
        return fbm_field(width, height, 2, 24, 4, seed, gain=0.55)
    return fbm_field(width, height, 24, 2, 4, seed, gain=0.55)


def wood(base, grain, fine, rings):
    """Colour of wood from a base colour and three noise values in [0, 1]."""
    streak = 0.5 + 0.5 * math.sin(grain * 40.0 + rings * 6.0)
    k = 0.78 + 0.22 * streak + 0.12 * (fine - 0.5)
    return [clamp(base[0] * k), clamp(base[1] * k), clamp(base[2] * k * 0.97)]


def edge_shade(distance, width=3.0, depth=0.45):
    """Darkens the last few pixels of a board so edges read as bevels."""
    if distance >= width:
        return 1.0
    return 1.0 - depth * (1.0 - distance / width) ** 1.5


# ---------------------------------------------------------------- ground


def ground(path):
    size = 256
    img = Image(size, size)
    patches = fbm_field(size, size, 4, 4, 5, 11)
    blades = fbm_field(size, size, 48, 48, 2, 12)
    soil = fbm_field(size, size, 16, 16, 3, 13)
    rng = random.Random(14)
    grass_dark = [0.16, 0.30, 0.08]
    grass_light = [0.36, 0.55, 0.17]
    dry = [0.52, 0.52, 0.24]
    dirt_dark = [0.30, 0.21, 0.13]
    dirt_light = [0.50, 0.38, 0.25]
    for y in range(size):
        for x in range(size):
            i = y * size + x
            jitter = rng.random()
            g = mix(grass_dark, grass_light, clamp(blades[i] * 1.2 - 0.1 + 0.25 * (jitter - 0.5)))
            if jitter > 0.96:
                g = mix(g, dry, 0.45)
            d = mix(dirt_dark, dirt_light, soil[i])
            if jitter < 0.03:
                d = mix(d, [0.62, 0.6, 0.55], 0.7)  # pebble
            t = smoothstep(0.70, 0.80, patches[i] + 0.08 * (blades[i] - 0.5))
            img.set(x, y, mix(g, d, t))
    img.save(path)


def ground_macro(path):
    """Wide light and dark areas around mid grey, laid over the grass at a large scale."""
    size = 128
    img = Image(size, size)
    wide = fbm_field(size, size, 3, 3, 4, 15)
    hue = fbm_field(size, size, 2, 2, 3, 16)
    for y in range(size):
        for x in range(size):
            i = y * size + x
            v = 0.5 + 0.16 * (wide[i] - 0.5)
            h = 0.04 * (hue[i] - 0.5)
            img.set(x, y, [v + h, v, v - h])
    img.save(path)


# ---------------------------------------------------------------- crate


def crate(path):
    size = 256
    img = Image(size, size)
    grain_h = grain_field(size, size, 21, along_x=True)
    grain_v = grain_field(size, size, 22, along_x=False)
    fine = fbm_field(size, size, 64, 64, 2, 23)
    board = [0.74, 0.55, 0.31]
    frame = [0.56, 0.38, 0.19]
    border = 30
    boards = 4
    gap = 2
    rng = random.Random(24)
    tints = [0.9 + 0.2 * rng.random() for _ in range(boards)]
    half_brace = 15.0
    for y in range(size):
        for x in range(size):
            i = y * size + x
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge < border:
                vertical = min(x, size - 1 - x) < min(y, size - 1 - y)
                g = grain_v[i] if vertical else grain_h[i]
                c = wood(frame, g, fine[i], 0.0)
                # Mitred corners: a dark seam on the diagonal.
                seam = abs(min(x, size - 1 - x) - min(y, size - 1 - y))
                k = edge_shade(edge, 3) * edge_shade(border - 1 - edge, 4)
                if seam < 1.5:
                    k *= 0.55
                img.set(x, y, scale(c, k))
                continue
            # Diagonal brace from bottom-left to top-right.
            diag = abs((x - (size - 1 - y))) / math.sqrt(2.0)
            if diag < half_brace:
                along = (x + (size - 1 - y)) * 0.5
                g = grain_h[int(along) % size + (int(diag * 4) % size) * size]
                c = wood(frame, g, fine[i], 0.3)
                img.set(x, y, scale(c, edge_shade(half_brace - diag, 3, 0.5)))
                continue
            inner = y - border
            span = (size - 2 * border) / boards
            b = int(inner // span)
            within = inner - b * span
            if within < gap:
                img.set(x, y, [0.12, 0.08, 0.05])
                continue
            c = wood(board, grain_h[i], fine[i], b * 0.7)
            k = tints[min(b, boards - 1)] * edge_shade(within - gap, 3) * edge_shade(span - within, 3)
            # Shadow of the brace and frame on the boards.
            k *= edge_shade(diag - half_brace, 4, 0.35) * edge_shade(edge - border, 4, 0.35)
            img.set(x, y, scale(c, k))
    # Nail heads on the frame corners and where the brace meets the frame.
    nails = [(15, 15), (size - 16, 15), (15, size - 16), (size - 16, size - 16),
             (42, size - 43), (size - 43, 42), (15, 128), (size - 16, 128), (128, 15), (128, size - 16)]
    for nx, ny in nails:
        for y in range(ny - 4, ny + 5):
            for x in range(nx - 4, nx + 5):
                r = math.hypot(x - nx, y - ny)
                if r <= 3.2:
                    shade = 0.25 + 0.35 * clamp(1.0 - math.hypot(x - nx + 1, y - ny + 1) / 3.0)
                    img.set(x, y, [shade, shade, shade * 1.05])
    img.save(path)


# ---------------------------------------------------------------- planks


def plank(path):
    size = 256
    img = Image(size, size)
    grain = grain_field(size, size, 31, along_x=True)
    fine = fbm_field(size, size, 64, 16, 2, 32)
    base = [0.66, 0.47, 0.27]
    knots = [(60, 120, 9.0), (190, 70, 6.0)]
    for y in range(size):
        for x in range(size):
            i = y * size + x
            rings = 0.0
            knot_dark = 0.0
            for kx, ky, kr in knots:
                dx = (x - kx) * 0.5
                dy = y - ky
                r = math.hypot(dx, dy)
                rings += 2.5 * math.exp(-r / (kr * 2.5))
                knot_dark = max(knot_dark, 1.0 - smoothstep(kr * 0.4, kr, r))
            c = wood(base, grain[i] + rings * 0.15, fine[i], rings)
            c = mix(c, [0.28, 0.17, 0.08], knot_dark * 0.85)
            k = edge_shade(y, 5, 0.5) * edge_shade(size - 1 - y, 5, 0.5)
            img.set(x, y, scale(c, k))
    img.save(path)


# ---------------------------------------------------------------- log bark (atlas)

BARK_W = 192  # the wrap-around part; the rest of the width holds the end grain


def end_grain(img, cx, cy, radius, seed, bark_rim=True):
    fine = random.Random(seed)
    wobble = [fine.random() * 2.0 * math.pi for _ in range(3)]
    for y in range(int(cy - radius) - 2, int(cy + radius) + 3):
        for x in range(int(cx - radius) - 2, int(cx + radius) + 3):
            dx = x + 0.5 - cx
            dy = y + 0.5 - cy
            r = math.hypot(dx, dy) / radius
            if r > 1.0:
                continue
            a = math.atan2(dy, dx)
            rr = r * (1.0 + 0.04 * math.sin(3 * a + wobble[0]) + 0.03 * math.sin(5 * a + wobble[1]))
            ring = 0.5 + 0.5 * math.sin(rr * 48.0)
            c = mix([0.78, 0.62, 0.40], [0.58, 0.40, 0.22], ring * 0.7)
            c = mix([0.86, 0.72, 0.50], c, smoothstep(0.0, 0.25, r))
            # Radial drying cracks.
            if abs(math.sin(a * 3.0 + wobble[2])) < 0.03 and 0.15 < r < 0.8:
                c = scale(c, 0.5)
            if bark_rim and r > 0.88:
                c = [0.24, 0.16, 0.10]
            img.set(x, y, c)


def bark(path):
    size = 256
    img = Image(size, size)
    ridges = fbm_field(BARK_W, size, 14, 3, 4, 41, gain=0.6)
    fine = fbm_field(BARK_W, size, 48, 48, 2, 42)
    moss = fbm_field(BARK_W, size, 4, 4, 3, 43)
    dark = [0.17, 0.11, 0.07]
    light = [0.47, 0.36, 0.25]
    for y in range(size):
        for x in range(size):
            i = y * BARK_W + (x % BARK_W)
            r = ridges[i]
            c = mix(dark, light, clamp(r * r * 1.6 + 0.25 * (fine[i] - 0.5)))
            c = mix(c, [0.30, 0.36, 0.16], smoothstep(0.7, 0.85, moss[i]) * 0.6)
            img.set(x, y, c)
    end_grain(img, 224, 32, 30, 44)
    img.save(path)


# ---------------------------------------------------------------- barrel (atlas)


def barrel(path):
    size = 256
    img = Image(size, size)
    staves = 16
    stave_w = BARK_W / staves
    grain = fbm_field(BARK_W, size, 24, 2, 4, 51, gain=0.55)
    fine = fbm_field(BARK_W, size, 48, 48, 2, 52)
    rng = random.Random(53)
    tints = [0.85 + 0.25 * rng.random() for _ in range(staves)]
    base = [0.58, 0.36, 0.18]
    hoops = [0.08, 0.26, 0.74, 0.92]
    hoop_half = 0.035
    for y in range(size):
        v = (y + 0.5) / size
        for x in range(size):
            xs = x % BARK_W
            i = y * BARK_W + xs
            s = int(xs // stave_w)
            within = xs - s * stave_w
            c = wood(base, grain[i], fine[i], s * 0.9)
            k = tints[s] * edge_shade(within, 2, 0.5) * edge_shade(stave_w - within, 2, 0.5)
            c = scale(c, k)
            for h in hoops:
                dv = abs(v - h)
                if dv < hoop_half:
                    edge = (hoop_half - dv) * size
                    grey = 0.22 + 0.12 * fine[i] + 0.15 * math.cos(dv / hoop_half * math.pi * 0.5)
                    c = scale([grey, grey * 0.97, grey * 0.95], edge_shade(edge, 2, 0.4))
                    # Rivets along the hoop.
                    if abs(dv) < 2.5 / size and xs % 24 < 3:
                        c = [0.55, 0.53, 0.5]
                elif dv < hoop_half + 3.0 / size:
                    c = scale(c, 0.6)  # the hoop's shadow on the staves
            img.set(x, y, c)
    # The lid: boards across a disk with an iron rim.
    cx, cy, radius = 224.0, 32.0, 30.0
    lid_grain = fbm_field(64, 64, 2, 16, 3, 54)
    for y in range(int(cy - radius) - 2, int(cy + radius) + 3):
        for x in range(int(cx - radius) - 2, int(cx + radius) + 3):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
            if r > 1.0:
                continue
            lx, ly = x - 192, y
            board_w = 2 * radius / 4
            within = (ly - (cy - radius)) % board_w
            c = wood(base, lid_grain[(ly % 64) * 64 + lx % 64], 0.5, int(ly // board_w))
            c = scale(c, edge_shade(within, 1.5, 0.6))
            if r > 0.86:
                c = [0.3, 0.29, 0.28]
            img.set(x, y, c)
    img.save(path)


# ---------------------------------------------------------------- ball


def ball(path):
    w, h = 256, 128
    img = Image(w, h)
    colours = [[0.85, 0.10, 0.08], [0.97, 0.82, 0.10], [0.10, 0.35, 0.85],
               [0.96, 0.96, 0.94], [0.10, 0.65, 0.22], [0.98, 0.50, 0.05]]
    segments = len(colours)
    for y in range(h):
        lat = (0.5 - (y + 0.5) / h) * math.pi  # +90 at the top row
        for x in range(w):
            seg_pos = (x + 0.5) / w * segments
            s = int(seg_pos)
            within = seg_pos - s
            c = colours[s % segments]
            # Thin seams between the panels, fading out near the caps.
            seam = min(within, 1.0 - within) * (w / segments) * math.cos(lat)
            if seam < 0.8:
                c = scale(c, 0.6)
            if abs(lat) > math.radians(72):
                c = [0.97, 0.97, 0.97]
                if abs(lat) < math.radians(74):
                    c = [0.6, 0.6, 0.6]
            img.set(x, y, c)
    img.save(path)


# ---------------------------------------------------------------- tyre


def tyre(path):
    """Equirectangular: rows run from one hub (top) to the other (bottom)."""
    w, h = 256, 128
    img = Image(w, h)
    fine = fbm_field(w, h, 64, 32, 2, 61)
    for y in range(h):
        lat = (0.5 - (y + 0.5) / h) * 180.0  # degrees from the tread's centre line
        a = abs(lat)
        for x in range(w):
            lon = (x + 0.5) / w * 360.0
            n = fine[y * w + x]
            if a < 38.0:
                rubber = 0.10 + 0.04 * n
                # Chevron tread blocks separated by grooves.
                phase = (lon / 360.0 * 36.0 + a / 38.0 * 0.6) % 1.0
                groove = phase < 0.18
                centre = a < 3.0
                k = 0.35 if groove or centre else 1.0
                if 18.0 < a < 21.0:
                    k = 0.35
                c = [rubber * k, rubber * k, rubber * k * 1.05]
            elif a < 62.0:
                grey = 0.15 + 0.03 * n
                if 48.0 < a < 52.0:
                    grey += 0.07  # raised ring on the sidewall
                c = [grey, grey, grey]
            elif a < 64.0:
                c = [0.30, 0.30, 0.32]
            else:
                # Steel hub with five bolts and a centre cap.
                grey = 0.62 + 0.1 * math.cos(math.radians(a - 64.0) * 6.0) + 0.05 * (n - 0.5)
                c = [grey, grey, grey * 1.03]
                for b in range(5):
                    bolt_lon = b * 72.0 + 36.0
                    dlon = (lon - bolt_lon + 180.0) % 360.0 - 180.0
                    dist = math.hypot(dlon * math.cos(math.radians(a)) * 0.9, a - 76.0)
                    if dist < 2.6:
                        c = [0.25, 0.25, 0.27]
                if a > 84.0:
                    c = [0.78, 0.78, 0.8]
            img.set(x, y, c)
    img.save(path)


# ---------------------------------------------------------------- brushed metal


def metal(path):
    size = 256
    img = Image(size, size)
    streaks = fbm_field(size, size, 2, 96, 3, 71, gain=0.6)
    blotch = fbm_field(size, size, 4, 4, 4, 72)
    rng = random.Random(73)
    for y in range(size):
        for x in range(size):
            i = y * size + x
            v = 0.50 + 0.16 * streaks[i] + 0.08 * (blotch[i] - 0.5) + 0.03 * (rng.random() - 0.5)
            img.set(x, y, [v * 0.97, v, v * 1.05])
    # A few fine scratches.
    for _ in range(25):
        x0 = rng.random() * size
        y0 = rng.random() * size
        angle = rng.uniform(-0.4, 0.4)
        length = rng.uniform(15, 60)
        for t in range(int(length)):
            x = int(x0 + t * math.cos(angle)) % size
            y = int(y0 + t * math.sin(angle)) % size
            c = img.get(x, y)
            img.set(x, y, [clamp(v + 0.12) for v in c])
    img.save(path)


# ---------------------------------------------------------------- brick wall


def brick(path):
    size = 256
    img = Image(size, size)
    rows = 8
    per_row = 4
    bh = size / rows
    bw = size / per_row
    mortar = 3.0
    fine = fbm_field(size, size, 32, 32, 3, 81)
    stain = fbm_field(size, size, 4, 4, 3, 82)
    rng = random.Random(83)
    tint = {}
    for r in range(rows):
        for b in range(per_row + 1):
            t = rng.random()
            tint[(r, b)] = [0.55 + 0.2 * t, 0.22 + 0.1 * rng.random(), 0.14 + 0.06 * rng.random()]
    for y in range(size):
        r = int(y // bh)
        wy = y - r * bh
        shift = (bw / 2) if r % 2 else 0.0
        for x in range(size):
            i = y * size + x
            xx = (x + shift) % size
            b = int(xx // bw)
            wx = xx - b * bw
            edge = min(wx, bw - wx, wy, bh - wy)
            if edge < mortar * 0.5:
                m = 0.60 + 0.12 * fine[i]
                img.set(x, y, [m, m * 0.97, m * 0.9])
                continue
            c = tint[(r, b % per_row)]
            k = (0.8 + 0.35 * fine[i]) * edge_shade(edge - mortar * 0.5, 2.5, 0.4)
            c = scale(c, k * (0.85 + 0.3 * stain[i]))
            img.set(x, y, [clamp(v) for v in c])
    img.save(path)


# ---------------------------------------------------------------- door


def door(path):
    w, h = 256, 512
    img = Image(w, h)
    grain = grain_field(w, h, 91, along_x=False)
    grain_h = grain_field(w, h, 92, along_x=True)
    fine = fbm_field(w, h, 32, 64, 2, 93)
    boards = 5
    bw = w / boards
    base = [0.52, 0.32, 0.16]
    ledge = [0.45, 0.27, 0.13]
    rng = random.Random(94)
    tints = [0.85 + 0.25 * rng.random() for _ in range(boards)]
    ledges = [(40, 88), (h - 88, h - 40)]
    for y in range(h):
        for x in range(w):
            i = y * w + x
            b = int(x // bw)
            within = x - b * bw
            c = wood(base, grain[i], fine[i], b * 0.8)
            k = tints[b] * edge_shade(within, 3, 0.6) * edge_shade(bw - within, 3, 0.6)
            for y0, y1 in ledges:
                if y0 <= y < y1 and 10 <= x < w - 10:
                    c = wood(ledge, grain_h[i], fine[i], 0.4)
                    k = edge_shade(y - y0, 4, 0.5) * edge_shade(y1 - 1 - y, 4, 0.5)
                    k *= edge_shade(x - 10, 3, 0.4) * edge_shade(w - 11 - x, 3, 0.4)
                elif y1 <= y < y1 + 4 and 10 <= x < w - 10:
                    k *= 0.6  # shadow under the ledge
            c = scale(c, k)
            # Iron strap hinges over the ledges, from the left edge, bolted through.
            for y0, y1 in ledges:
                cy = (y0 + y1) / 2
                half = 8.0 - x * 0.025
                if x < 160 and abs(y - cy) < half:
                    edge = half - abs(y - cy)
                    iron = 0.16 + 0.05 * fine[i]
                    c = scale([iron, iron, iron * 1.05], edge_shade(edge, 2.0, 0.5))
                    for bx in (18, 62, 106, 148):
                        if math.hypot(x - bx, y - cy) < 3.2:
                            c = [0.34, 0.33, 0.32]
                elif x < 160 and abs(y - cy) < half + 2.0:
                    c = scale(c, 0.65)  # the strap's shadow on the wood
            # Ring handle and its plate on the right.
            hx, hy = w - 40, h / 2
            d = math.hypot(x - hx, y - hy)
            if abs(x - hx) < 12 and abs(y - hy) < 26:
                c = [0.18, 0.17, 0.17]
            if 12 < math.hypot(x - hx, (y - hy - 28) * 1.0) < 17:
                c = [0.55, 0.52, 0.45]
            if d < 5:
                c = [0.6, 0.57, 0.5]
            img.set(x, y, [clamp(v) for v in c])
    img.save(path)


# ---------------------------------------------------------------- particles


def flame(path):
    size = 128
    img = Image(size, size, 4)
    wisps = fbm_field(size, size, 6, 6, 4, 101)
    for y in range(size):
        for x in range(size):
            dx = (x + 0.5) / size * 2.0 - 1.0
            dy = (y + 0.5) / size * 2.0 - 1.0
            # Slightly pointed at the top: flames narrow as they rise.
            width = 0.75 + 0.25 * clamp((dy + 1.0) * 0.5)
            r = math.hypot(dx / width, dy)
            core = clamp(1.0 - r)
            core = core * core * (0.75 + 0.5 * wisps[y * size + x])
            i = clamp(core * 1.5)
            img.set(x, y, [clamp(i * 1.1), clamp(i ** 1.4), clamp(i ** 2.6), i])
    img.save(path)


def smoke(path):
    size = 128
    img = Image(size, size, 4)
    puff = fbm_field(size, size, 4, 4, 5, 111, gain=0.55)
    rng = random.Random(112)
    blobs = [(rng.uniform(-0.3, 0.3), rng.uniform(-0.3, 0.3), rng.uniform(0.35, 0.55)) for _ in range(5)]
    for y in range(size):
        for x in range(size):
            dx = (x + 0.5) / size * 2.0 - 1.0
            dy = (y + 0.5) / size * 2.0 - 1.0
            density = 0.0
            for bx, by, br in blobs:
                density += math.exp(-((dx - bx) ** 2 + (dy - by) ** 2) / (br * br))
            density = clamp(density * 0.45) * (0.55 + 0.6 * puff[y * size + x])
            fade = 1.0 - smoothstep(0.55, 1.0, math.hypot(dx, dy))
            a = clamp(density * fade)
            shade = 0.78 + 0.2 * puff[y * size + x] - 0.15 * a
            img.set(x, y, [shade, shade, shade, a])
    img.save(path)


TEXTURES = {
    "ground.png": ground,
    "ground_macro.png": ground_macro,
    "crate.png": crate,
    "plank.png": plank,
    "bark.png": bark,
    "barrel.png": barrel,
    "ball.png": ball,
    "tyre.png": tyre,
    "metal.png": metal,
    "brick.png": brick,
    "door.png": door,
    "flame.png": flame,
    "smoke.png": smoke,
}


def build(out_dir, only=None):
    folder = os.path.join(out_dir, "textures")
    os.makedirs(folder, exist_ok=True)
    for name, make in TEXTURES.items():
        if only and name not in only:
            continue
        make(os.path.join(folder, name))


if __name__ == "__main__":
    build(sys.argv[1] if len(sys.argv) > 1 else "data/media", sys.argv[2:])
