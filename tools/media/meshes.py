"""Writes the scene's meshes as OGRE .mesh.xml files (positions, normals, uvs).

Every mesh is centred on its origin and modelled at exactly the size of the
physics shape it shows, one unit = one metre.  generate.sh converts the XML
into binary .mesh files with OgreXMLConverter.
Run: python3 tools/media/meshes.py <xml output folder>
"""

import math
import os
import sys

ATLAS_WRAP = 192.0 / 256.0            # wrap-around part of the bark and barrel atlases
ATLAS_DISK = (224.0 / 256.0, 32.0 / 256.0, 30.0 / 256.0)  # end disk: centre u, v and radius


class Mesh:
    def __init__(self, material):
        self.material = material
        self.vertices = []  # (position, normal, uv)
        self.faces = []

    def vertex(self, p, n, uv):
        self.vertices.append((p, n, uv))
        return len(self.vertices) - 1

    def tri(self, a, b, c):
        self.faces.append((a, b, c))

    def quad(self, a, b, c, d):
        """Counter-clockwise a, b, c, d as seen from the front."""
        self.tri(a, b, c)
        self.tri(a, c, d)

    def xml(self):
        out = ["<mesh>", "  <submeshes>",
               '    <submesh material="%s" usesharedvertices="false" use32bitindexes="false"'
               ' operationtype="triangle_list">' % self.material,
               '      <faces count="%d">' % len(self.faces)]
        for a, b, c in self.faces:
            out.append('        <face v1="%d" v2="%d" v3="%d" />' % (a, b, c))
        out.append("      </faces>")
        out.append('      <geometry vertexcount="%d">' % len(self.vertices))
        out.append('        <vertexbuffer positions="true" normals="true" texture_coords="1"'
                   ' texture_coord_dimensions_0="2">')
        for p, n, uv in self.vertices:
            out.append("          <vertex>")
            out.append('            <position x="%.6f" y="%.6f" z="%.6f" />' % tuple(p))
            out.append('            <normal x="%.6f" y="%.6f" z="%.6f" />' % tuple(n))
            out.append('            <texcoord u="%.6f" v="%.6f" />' % tuple(uv))
            out.append("          </vertex>")
        out += ["        </vertexbuffer>", "      </geometry>", "    </submesh>",
                "  </submeshes>", "</mesh>"]
        return "\n".join(out) + "\n"


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def mul(a, k):
    return [a[0] * k, a[1] * k, a[2] * k]


def normalised(a):
    length = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
    return [a[0] / length, a[1] / length, a[2] / length]


# Each face: normal, right, up with right x up = normal (so quads wind counter-clockwise).
BOX_FACES = [
    ((1, 0, 0), (0, 0, -1), (0, 1, 0)),
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
    ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
    ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
]


def box(material, size, uv_mode="unit", tile=1.0):
    """A box of the given full size.

    uv_mode "unit": every face shows the whole texture once.
    "world": the texture repeats every `tile` metres on every face.
    "board": u runs along the face's longer side (a repeat every `tile`
    metres), v spans the shorter side once, so every face shows one board.
    """
    mesh = Mesh(material)
    half = [s * 0.5 for s in size]
    for n, r, t in BOX_FACES:
        hn = sum(abs(n[i]) * half[i] for i in range(3))
        hr = sum(abs(r[i]) * half[i] for i in range(3))
        ht = sum(abs(t[i]) * half[i] for i in range(3))
        centre = mul(n, hn)
        ids = []
        for sr, st in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = add(centre, add(mul(r, sr * hr), mul(t, st * ht)))
            if uv_mode == "unit":
                uv = ((sr + 1) * 0.5, (1 - st) * 0.5)
            elif uv_mode == "world":
                uv = (sr * hr / tile + 0.5, -st * ht / tile + 0.5)
            else:
                if hr >= ht:
                    uv = (sr * hr / tile, (1 - st) * 0.5)
                else:
                    uv = ((1 - sr) * 0.5, st * ht / tile)
                    uv = (uv[1], uv[0])
            ids.append(mesh.vertex(p, n, uv))
        mesh.quad(*ids)
    return mesh


def door(material, size):
    """Door leaf: both broad faces show the whole door, the edges a thin strip of it."""
    mesh = box(material, size, "unit")
    w, h, d = size
    for i, (p, n, uv) in enumerate(mesh.vertices):
        if n[0] != 0:  # hinge and latch edges: a vertical strip of one board
            uv = ((p[2] / d + 0.5) * (d / w), uv[1])
        elif n[1] != 0:  # top and bottom: a horizontal strip
            uv = (uv[0], (p[2] / d + 0.5) * (d / h))
        mesh.vertices[i] = (p, n, uv)
    return mesh


def ground(material, size=200.0, cells=40, tile=4.0):
    mesh = Mesh(material)
    half = size * 0.5
    step = size / cells
    for j in range(cells + 1):
        for i in range(cells + 1):
            x = -half + i * step
            z = -half + j * step
            mesh.vertex((x, 0.0, z), (0, 1, 0), (x / tile, z / tile))
    row = cells + 1
    for j in range(cells):
        for i in range(cells):
            a = j * row + i
            # Seen from above (+y), x to the right and z towards the viewer: CCW is a, a+row, a+row+1, a+1.
            mesh.quad(a, a + row, a + row + 1, a + 1)
    return mesh


def frame_for_axis(axis):
    """Orthonormal (a, b, axis) with a x b = axis, for meshes built around an axis."""
    if axis == "z":
        return (1, 0, 0), (0, 1, 0), (0, 0, 1)
    if axis == "y":
        return (0, 0, 1), (1, 0, 0), (0, 1, 0)
    return (0, 1, 0), (0, 0, 1), (1, 0, 0)


def sphere(material, radius, axis="y", segments=32, rings=16):
    """UV sphere, poles on `axis`; u = longitude, v = 0 at the + pole to 1 at the - pole."""
    mesh = Mesh(material)
    a, b, c = frame_for_axis(axis)
    for j in range(rings + 1):
        lat = math.pi * 0.5 - math.pi * j / rings
        for i in range(segments + 1):
            lon = 2.0 * math.pi * i / segments
            n = add(mul(c, math.sin(lat)),
                    add(mul(a, math.cos(lat) * math.cos(lon)), mul(b, math.cos(lat) * math.sin(lon))))
            mesh.vertex(mul(n, radius), n, (i / segments, j / rings))
    row = segments + 1
    for j in range(rings):
        for i in range(segments):
            p = j * row + i
            # Longitude turns from a towards b (anticlockwise seen from the + pole); rows go down.
            mesh.quad(p, p + row, p + row + 1, p + 1)
    return mesh


def _disk_uv(x, y, radius, mirrored):
    cu, cv, cr = ATLAS_DISK
    sx = -x if mirrored else x
    return (cu + sx / radius * cr, cv - y / radius * cr)


def capsule(material, radius, length, segments=24, cap_rings=8, body_rings=6, atlas=True,
            tile=1.0):
    """Capsule along z: a cylinder `length` long with hemispherical caps.

    With `atlas` the body wraps around the atlas's bark part and the caps show
    its end disk; otherwise everything is mapped by metres (`tile`).
    """
    mesh = Mesh(material)
    half = length * 0.5
    total = length + 2.0 * radius
    row = segments + 1

    def body_uv(i, z):
        if atlas:
            return (i / segments * ATLAS_WRAP, (z + half + radius) / total)
        return (i / segments * 2.0 * math.pi * radius / tile, (z + half + radius) / tile)

    # Body.
    start = len(mesh.vertices)
    for j in range(body_rings + 1):
        z = -half + length * j / body_rings
        for i in range(segments + 1):
            t = 2.0 * math.pi * i / segments
            n = (math.cos(t), math.sin(t), 0.0)
            mesh.vertex((n[0] * radius, n[1] * radius, z), n, body_uv(i, z))
    for j in range(body_rings):
        for i in range(segments):
            p = start + j * row + i
            mesh.quad(p, p + 1, p + row + 1, p + row)

    # Caps: ring k = 0 at the cap's rim, k = cap_rings at its pole.
    for side in (1.0, -1.0):
        start = len(mesh.vertices)
        for k in range(cap_rings + 1):
            phi = 0.5 * math.pi * k / cap_rings
            rho = math.cos(phi)
            dz = math.sin(phi)
            for i in range(segments + 1):
                t = 2.0 * math.pi * i / segments
                n = (math.cos(t) * rho, math.sin(t) * rho, side * dz)
                p = (n[0] * radius, n[1] * radius, side * (half + dz * radius))
                if atlas:
                    uv = _disk_uv(p[0], p[1], radius, side < 0)
                else:
                    uv = body_uv(i, p[2])
                mesh.vertex(p, n, uv)
        for k in range(cap_rings):
            for i in range(segments):
                p = start + k * row + i
                if side > 0:
                    mesh.quad(p, p + 1, p + row + 1, p + row)
                else:
                    mesh.quad(p, p + row, p + row + 1, p + 1)
    return mesh


def barrel(material, radius=0.5, height=1.2, end_radius=0.42, segments=32, rings=16):
    """Barrel along z: staves bulge from end_radius at the lids to radius in the middle."""
    mesh = Mesh(material)
    half = height * 0.5
    bulge = radius - end_radius
    row = segments + 1
    for j in range(rings + 1):
        z = -half + height * j / rings
        s = z / half
        r = radius - bulge * s * s
        drdz = -2.0 * bulge * s / half
        for i in range(segments + 1):
            t = 2.0 * math.pi * i / segments
            n = normalised((math.cos(t), math.sin(t), -drdz))
            mesh.vertex((math.cos(t) * r, math.sin(t) * r, z), n,
                        (i / segments * ATLAS_WRAP, 1.0 - (z + half) / height))
    for j in range(rings):
        for i in range(segments):
            p = j * row + i
            mesh.quad(p, p + 1, p + row + 1, p + row)
    # Flat lids.
    for side in (1.0, -1.0):
        centre = mesh.vertex((0.0, 0.0, side * half), (0, 0, side),
                             _disk_uv(0.0, 0.0, end_radius, side < 0))
        rim = []
        for i in range(segments):
            t = 2.0 * math.pi * i / segments
            x, y = math.cos(t) * end_radius, math.sin(t) * end_radius
            rim.append(mesh.vertex((x, y, side * half), (0, 0, side),
                                   _disk_uv(x, y, end_radius, side < 0)))
        for i in range(segments):
            a, b = rim[i], rim[(i + 1) % segments]
            if side > 0:
                mesh.tri(centre, a, b)
            else:
                mesh.tri(centre, b, a)
    return mesh


def catalogue():
    """mesh file name -> Mesh; the names, sizes and materials the scene relies on."""
    return {
        "ground.mesh": ground("Vostrel/Ground"),
        "crate.mesh": box("Vostrel/Crate", (1.0, 1.0, 1.0), "unit"),
        "bigcrate.mesh": box("Vostrel/Crate", (2.0, 2.0, 2.0), "unit"),
        "plank.mesh": box("Vostrel/Plank", (4.0, 0.2, 0.8), "board", 2.0),
        "post.mesh": box("Vostrel/Plank", (0.3, 3.0, 0.3), "board", 2.0),
        "log.mesh": capsule("Vostrel/Log", 0.3, 2.4),
        "barrel.mesh": barrel("Vostrel/Barrel"),
        "ball.mesh": sphere("Vostrel/Ball", 0.5, "y"),
        "wheel.mesh": sphere("Vostrel/Wheel", 0.4, "z"),  # hubs face the axle (z)
        "link.mesh": capsule("Vostrel/Metal", 0.1, 0.6, segments=16, cap_rings=4, body_rings=3,
                             atlas=False, tile=0.5),
        "slab.mesh": box("Vostrel/Metal", (3.0, 0.3, 2.0), "world", 1.0),
        "wall.mesh": box("Vostrel/Wall", (8.0, 3.0, 0.5), "world", 0.9),
        "door.mesh": door("Vostrel/Door", (1.2, 2.4, 0.1)),
    }


def build(xml_dir):
    os.makedirs(xml_dir, exist_ok=True)
    for name, mesh in catalogue().items():
        with open(os.path.join(xml_dir, name + ".xml"), "w") as out:
            out.write(mesh.xml())


if __name__ == "__main__":
    build(sys.argv[1])
