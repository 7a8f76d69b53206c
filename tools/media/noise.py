"""Seeded, tileable value noise for the texture generators (standard library only)."""

import math
import random


class Lattice:
    """Random values on a periodic integer lattice, smoothly interpolated."""

    def __init__(self, period_x, period_y, seed):
        rng = random.Random(seed)
        self.px = period_x
        self.py = period_y
        self.values = [rng.random() for _ in range(period_x * period_y)]

    def at(self, x, y):
        """Noise at lattice coordinates (x, y); wraps with the lattice period."""
        ix = math.floor(x)
        iy = math.floor(y)
        fx = x - ix
        fy = y - iy
        fx = fx * fx * (3.0 - 2.0 * fx)
        fy = fy * fy * (3.0 - 2.0 * fy)
        x0 = ix % self.px
        x1 = (ix + 1) % self.px
        y0 = (iy % self.py) * self.px
        y1 = ((iy + 1) % self.py) * self.px
        v = self.values
        top = v[y0 + x0] + (v[y0 + x1] - v[y0 + x0]) * fx
        bottom = v[y1 + x0] + (v[y1 + x1] - v[y1 + x0]) * fx
        return top + (bottom - top) * fy


def fbm_field(width, height, cells_x, cells_y, octaves, seed, gain=0.5):
    """Fractal noise over a width x height image that tiles in both directions.

    cells_x/cells_y lattice cells span the image at the first octave; each
    further octave doubles them.  Values are normalised to [0, 1].
    """
    field = [0.0] * (width * height)
    amplitude = 1.0
    total = 0.0
    for octave in range(octaves):
        cx = cells_x << octave
        cy = cells_y << octave
        lattice = Lattice(cx, cy, seed * 131 + octave)
        sx = cx / width
        sy = cy / height
        at = lattice.at
        i = 0
        for y in range(height):
            ly = y * sy
            for x in range(width):
                field[i] += amplitude * at(x * sx, ly)
                i += 1
        total += amplitude
        amplitude *= gain
    lo = min(field)
    hi = max(field)
    span = (hi - lo) or 1.0
    return [(v - lo) / span for v in field]
