#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
# Does nothing (and needs no network) when all of them are already present.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    libogre-1.12-dev ogre-1.12-tools
    libode-dev libtinyxml-dev libsdl2-dev
    libbullet-dev libimgui-dev libcli11-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils xdotool
    libgl1-mesa-dri libglx-mesa0 mesa-utils
    imagemagick ffmpeg python3-matplotlib libxml2-utils ccache
    python3-dev pybind11-dev python3-pybind11 python3-numpy python3-dask python3-distributed
    python3-pytest
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
