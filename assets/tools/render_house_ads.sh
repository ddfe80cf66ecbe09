#!/usr/bin/env bash
# Installs the desktop host's house ads: the list (house_ads.json) as it is, and every picture source NAME.svg
# beside it rendered to NAME.png, the pictures the host's native-ad service serves.
# Usage: render_house_ads.sh SOURCE_DIR OUTPUT_DIR
set -euo pipefail
src="$1"; out="$2"
rm -rf "$out"
mkdir -p "$out"
cp "$src"/*.json "$out/"
for svg in "$src"/*.svg; do
  [ -e "$svg" ] || continue
  rsvg-convert --format=png -o "$out/$(basename "$svg" .svg).png" "$svg"
done
