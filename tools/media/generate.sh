#!/usr/bin/env bash
# Regenerates every engine resource of the scene into data/media/ from our own
# generators: textures, sky box, font, meshes, materials and particle scripts.
#   bash tools/media/generate.sh
# Needs python3 (standard library only) and OgreXMLConverter (ogre-1.12-tools).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
media=$(cd "$here/../.." && pwd)/data/media

# No __pycache__ folders in the source tree.
export PYTHONDONTWRITEBYTECODE=1

mkdir -p "$media"/{meshes,materials,textures,particles,fonts,overlays}

python3 "$here/textures.py" "$media"
python3 "$here/sky.py" "$media"
python3 "$here/font.py" "$media"
python3 "$here/scripts.py" "$media"

xml=$(mktemp -d)
trap 'rm -rf "$xml"' EXIT
python3 "$here/meshes.py" "$xml"
for file in "$xml"/*.mesh.xml; do
    name=$(basename "$file" .xml)
    # -q: quiet; edge lists stay on for the stencil-shadowed variant.
    (cd "$xml" && OgreXMLConverter -q "$file" "$media/meshes/$name" >/dev/null)
done

echo "Resources written to $media"
