#!/usr/bin/env bash
# Draws the laboratory grade tab's picture of every grade from the field background of that grade, so the tab
# shows the very place the player grows sprouts in:
#   thumb/thumb_GG_0.jpg   the laboratory building and its hills (480 x 300)
# GG is the grade - 1, two digits. Needs the backgrounds rendered first (material/background/bg_GG.png). The
# grade cards' pictures (thumb_GG_1.jpg) are drawn with the ranking pictures (render_ranking.sh).
# Usage: render_thumbs.sh MATERIAL_DIR MASTER_DATA_DIR
set -euo pipefail
out="$1"; master="$2"
mkdir -p "$out/thumb"
fail() { echo "render_thumbs: $*" >&2; exit 1; }
count=0
for grade in $(awk -F'\t' 'NR > 1 && NF > 1 && $0 !~ /^#/ { print $1 }' "$master/laboratory.tsv"); do
  gg="$(printf '%02d' $((grade - 1)))"
  bg="$out/background/bg_$gg.png"
  [ -f "$bg" ] || fail "no background $bg for grade $grade"
  convert "$bg" -crop 600x375+0+400 +repage -resize 480x300! -quality 90 "$out/thumb/thumb_${gg}_0.jpg"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no grades in $master/laboratory.tsv"
