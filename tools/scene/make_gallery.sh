#!/usr/bin/env bash
# Remakes the gallery: draws the pictures (draw_gallery.py), turns them into
# scene files and still images with lumivar-scene (data/gallery), and records
# a preview of each, and of the random scene, for the README (doc/gallery).
# Usage: tools/scene/make_gallery.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
tool=$build/lumivar-scene
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
python3 tools/scene/draw_gallery.py "$pictures"
mkdir -p data/gallery doc/gallery

"$tool" make data/gallery/star.lmv --image "$pictures/star.png" --steps 2,1 --speed 250 --rop srccopy
"$tool" make data/gallery/orb.lmv --image "$pictures/orb.png" --steps 3,2 --speed 245 --rop srcinvert
"$tool" still data/gallery/rings.bmp --image "$pictures/rings.bmp" --order picture --interval 80
"$tool" still data/gallery/dusk.bmp --image "$pictures/dusk.png"

"$tool" preview data/gallery/star.lmv doc/gallery/star.gif --seconds 4 --size 200x150
"$tool" preview data/gallery/orb.lmv doc/gallery/orb.gif --seconds 3 --size 200x150
"$tool" preview data/gallery/rings.bmp doc/gallery/rings.gif --seconds 3 --size 128x96
"$tool" preview data/gallery/dusk.bmp doc/gallery/dusk.gif --seconds 1 --size 200x150
"$tool" preview random doc/gallery/random.gif --seconds 6 --size 200x150 --seed 12
for f in data/gallery/*; do "$tool" show "$f" >/dev/null; done
ls -l data/gallery doc/gallery
