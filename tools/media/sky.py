"""Generates the star sky box: six faces stars_{fr,bk,lf,rt,up,dn}.png.

Stars are placed by direction on the sphere and drawn onto every face that
sees them, so the faces meet without seams.  The face frames follow the
engine's separate-texture sky box: face i is the plane at `middle`, with
texture u running along `right` and v running against `up`.
Run: python3 tools/media/sky.py data/media
"""

import math
import os
import random
import sys

from pngio import clamp, write_png

SIZE = 512

# suffix, middle (face centre direction), right, up
FACES = [
    ("fr", (0, 0, -1), (1, 0, 0), (0, 1, 0)),
    ("bk", (0, 0, 1), (-1, 0, 0), (0, 1, 0)),
    ("lf", (-1, 0, 0), (0, 0, -1), (0, 1, 0)),
    ("rt", (1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ("up", (0, 1, 0), (1, 0, 0), (0, 0, 1)),
    ("dn", (0, -1, 0), (1, 0, 0), (0, 0, -1)),
]

TINTS = [
    ((0.75, 0.82, 1.00), 0.20),  # blue-white
    ((1.00, 1.00, 1.00), 0.40),  # white
    ((1.00, 0.95, 0.80), 0.20),  # yellow-white
    ((1.00, 0.80, 0.55), 0.13),  # orange
    ((1.00, 0.60, 0.50), 0.07),  # red
]

BAND_NORMAL = (0.35, 0.80, 0.48)  # normal of the milky band's great circle


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalised(a):
    length = math.sqrt(dot(a, a))
    return (a[0] / length, a[1] / length, a[2] / length)


class Noise3:
    """Value noise in 3D on a hashed lattice, for the band's cloudy structure."""

    def __init__(self, seed):
        rng = random.Random(seed)
        self.perm = list(range(256))
        rng.shuffle(self.perm)
        self.values = [rng.random() for _ in range(256)]

    def _v(self, x, y, z):
        p = self.perm
        return self.values[p[(p[(p[x & 255] + y) & 255] + z) & 255]]

    def at(self, x, y, z):
        ix, iy, iz = math.floor(x), math.floor(y), math.floor(z)
        fx, fy, fz = x - ix, y - iy, z - iz
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        fz = fz * fz * (3 - 2 * fz)
        v = self._v

        def lerp(a, b, t):
            return a + (b - a) * t

        x00 = lerp(v(ix, iy, iz), v(ix + 1, iy, iz), fx)
        x10 = lerp(v(ix, iy + 1, iz), v(ix + 1, iy + 1, iz), fx)
        x01 = lerp(v(ix, iy, iz + 1), v(ix + 1, iy, iz + 1), fx)
        x11 = lerp(v(ix, iy + 1, iz + 1), v(ix + 1, iy + 1, iz + 1), fx)
        return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz)

    def fbm(self, d, octaves=4):
        total = 0.0
        amp = 1.0
        freq = 3.0
        norm = 0.0
        for _ in range(octaves):
            total += amp * self.at(d[0] * freq, d[1] * freq, d[2] * freq)
            norm += amp
            amp *= 0.5
            freq *= 2.0
        return total / norm


def random_direction(rng):
    while True:
        d = (rng.gauss(0, 1), rng.gauss(0, 1), rng.gauss(0, 1))
        if dot(d, d) > 1e-6:
            return normalised(d)


def band_weight(d):
    return math.exp(-(dot(d, normalised(BAND_NORMAL)) / 0.22) ** 2)


def make_stars(rng):
    stars = []
    for _ in range(3600):
        d = random_direction(rng)
        u = rng.random()
        brightness = 0.25 + 0.75 * u ** 6
        stars.append((d, brightness))
    # Faint stars crowd into the band.
    while len(stars) < 12000:
        d = random_direction(rng)
        if rng.random() < band_weight(d):
            stars.append((d, 0.14 + 0.3 * rng.random() ** 3))
    result = []
    for d, b in stars:
        pick = rng.random()
        for tint, weight in TINTS:
            pick -= weight
            if pick <= 0:
                break
        result.append((d, b, tint))
    return result


def face_coords(d, middle, right, up):
    """Pixel coordinates of direction d on a face, or None when it faces away."""
    m = dot(d, middle)
    if m <= 1e-6:
        return None
    s = (dot(d, right) / m + 1.0) * 0.5
    t = (1.0 - dot(d, up) / m) * 0.5
    return s * SIZE - 0.5, t * SIZE - 0.5


def render_face(face, stars, noise):
    suffix, middle, right, up = face
    px = [0.0] * (SIZE * SIZE * 3)
    # Milky band: faint cloudy light along a great circle.
    for y in range(SIZE):
        t = (y + 0.5) / SIZE
        for x in range(SIZE):
            s = (x + 0.5) / SIZE
            a = 2 * s - 1
            b = 1 - 2 * t
            d = normalised((middle[0] + a * right[0] + b * up[0],
                            middle[1] + a * right[1] + b * up[1],
                            middle[2] + a * right[2] + b * up[2]))
            w = band_weight(d)
            if w < 0.01:
                continue
            cloud = noise.fbm(d)
            k = w * max(0.0, cloud * 1.6 - 0.45) * 0.22
            at = (y * SIZE + x) * 3
            px[at] = k * 0.80
            px[at + 1] = k * 0.82
            px[at + 2] = k * 1.00
    # Stars: a small Gaussian each; bright ones a little wider.
    for d, brightness, tint in stars:
        pos = face_coords(d, middle, right, up)
        if pos is None:
            continue
        cx, cy = pos
        if cx < -3 or cy < -3 or cx > SIZE + 2 or cy > SIZE + 2:
            continue
        sigma = 0.45 + 0.9 * brightness ** 2
        reach = int(math.ceil(sigma * 3))
        for y in range(int(cy) - reach, int(cy) + reach + 2):
            if y < 0 or y >= SIZE:
                continue
            for x in range(int(cx) - reach, int(cx) + reach + 2):
                if x < 0 or x >= SIZE:
                    continue
                r2 = (x - cx) ** 2 + (y - cy) ** 2
                k = brightness * math.exp(-r2 / (2 * sigma * sigma)) * 1.7
                at = (y * SIZE + x) * 3
                for c in range(3):
                    px[at + c] += k * tint[c]
    return [clamp(v) for v in px]


def build(out_dir):
    folder = os.path.join(out_dir, "textures")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(2024)
    stars = make_stars(rng)
    noise = Noise3(7)
    for face in FACES:
        write_png(os.path.join(folder, "stars_%s.png" % face[0]), SIZE, SIZE, 3,
                  render_face(face, stars, noise))


if __name__ == "__main__":
    build(sys.argv[1] if len(sys.argv) > 1 else "data/media")
