#!/usr/bin/env bash
# Draws the laboratory's picture of every grade from its own drawing, assets/grades/grade_NN.svg (NN the grade,
# two digits): the laboratory grows from one desk to the great institute, grade by grade.
#   thumb/thumb_GG_0.jpg   the grade tab's picture of the next grade (480 x 300, the drawing's middle band)
#   thumb/thumb_GG_1.jpg   the grade card of the laboratory and the record book (320 x 240, the whole drawing)
# GG is the grade - 1, two digits. Every grade of laboratory.tsv must have its drawing.
# Usage: render_thumbs.sh GRADES_DIR MATERIAL_DIR MASTER_DATA_DIR
set -euo pipefail
src="$1"; out="$2"; master="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/thumb"
fail() { echo "render_thumbs: $*" >&2; exit 1; }
count=0
for grade in $(awk -F'\t' 'NR > 1 && NF > 1 && $0 !~ /^#/ { print $1 }' "$master/laboratory.tsv"); do
  svg="$src/grade_$(printf '%02d' "$grade").svg"
  [ -f "$svg" ] || fail "no drawing $svg for grade $grade"
  gg="$(printf '%02d' $((grade - 1)))"
  rsvg-convert --format=png -w 480 -h 360 -o "$work/grade.png" "$svg"
  convert "$work/grade.png" -background white -flatten -crop 480x300+0+30 +repage -quality 90 "$out/thumb/thumb_${gg}_0.jpg"
  convert "$work/grade.png" -background white -flatten -resize 320x240! -quality 90 "$out/thumb/thumb_${gg}_1.jpg"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no grades in $master/laboratory.tsv"
echo "render_thumbs: $count laboratory grades drawn"
