#!/usr/bin/env bash
# Renders the game's pictures with rsvg-convert into the material folder.
#  - every assets/svg/**/NAME.svg becomes material/**/NAME.png at the SVG's own size;
#  - families come from NAME.template.svg files whose @KEYS@ are filled per member: one background per laboratory
#    grade of laboratory.tsv, one medal per row of medal.tsv, the hole rims, rank badges and moisture pictures per
#    level. The sprout kinds themselves are drawn by assets/sprout.
# Usage: render_images.sh SVG_DIR OUTPUT_DIR MASTER_DATA_DIR
set -euo pipefail
src="$1"; out="$2"; master="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

render() {  # svg-file png-file
  mkdir -p "$(dirname "$2")"
  rsvg-convert --format=png --output="$2" "$1"
}

# fill TEMPLATE OUTPUT_PNG KEY=VALUE...: substitutes @KEY@ and renders.
fill() {
  local template="$1" png="$2"; shift 2
  local text
  text="$(cat "$template")"
  for pair in "$@"; do
    local key="${pair%%=*}" value="${pair#*=}"
    text="${text//@$key@/$value}"
  done
  local svg="$work/$(basename "$png" .png).svg"
  printf '%s\n' "$text" >"$svg"
  render "$svg" "$png"
}

# Rows of a master table without its header: the values of the named columns, tab-separated.
columns() {  # file column...
  local file="$1"; shift
  awk -F'\t' -v want="$*" 'NR == 1 { n = split(want, w, " "); for (i = 1; i <= NF; i++) for (j = 1; j <= n; j++) if ($i == w[j]) c[j] = i; next }
    NF > 1 { line = ""; for (j = 1; j <= n; j++) line = line (j > 1 ? "\t" : "") $(c[j]); print line }' "$file"
}

# ---- plain pictures ----
while IFS= read -r -d '' svg; do
  rel="${svg#"$src"/}"
  render "$svg" "$out/${rel%.svg}.png"
done < <(find "$src" -name '*.svg' ! -name '*.template.svg' -print0)

# ---- the ad wall's header is a photo-like strip, named as a JPEG ----
convert "$out/wall/wall_header.png" -background white -flatten -quality 90 "$out/wall_header.jpg"
rm "$out/wall/wall_header.png"

# ---- hole rims by moisture level (5 is the fever rim) ----
rims=("#b98352" "#c08a57" "#a8774a" "#8f6640" "#7d5a3a" "#ffc94d")
holes=("#9a6a3f" "#94643a" "#7d5433" "#6a4630" "#5a3c2a" "#ff9a3c")
deeps=("#85592f" "#7d542f" "#664429" "#543722" "#452d1e" "#ff7a1f")
for level in 0 1 2 3 4 5; do
  fill "$src/pirrin/border/border.template.svg" "$out/pirrin/border/border_$level.png" \
    RIM="${rims[$level]}" HOLE="${holes[$level]}" DEEP="${deeps[$level]}"
done

# ---- the field's ground by moisture level: base_0 (level 1) dry and cracked to base_4 (level 5) dark and wet ----
soilTops=("#e6cc98" "#dcb47e" "#d9a66b" "#a97043" "#7b4a2a")
soilLows=("#d2ab72" "#c4925a" "#b97d47" "#8a5531" "#5c351e")
grassTops=("#cdd58c" "#bcdc86" "#a8e07a" "#93d86a" "#7fcf5c")
grassLows=("#aab866" "#98c260" "#7cc85a" "#66b84a" "#52a83c")
clods=("#c9a068" "#c69058" "#c48a52" "#8d5a34" "#63391f")
grains=("#f2dfb4" "#eccb98" "#e9bf88" "#b98658" "#8f5f3c")
crack='stroke-linecap="round" stroke-linejoin="round" fill="none"'
marks=(
  "<g stroke=\"#9a7040\" stroke-width=\"4\" $crack><path d=\"M40 200 l40 18 l22 -14 l36 26 M80 218 l-6 30\"/><path d=\"M560 170 l30 22 l34 -8 l26 30 M590 192 l4 34\"/><path d=\"M250 330 l34 12 l18 28 l40 -6 M284 342 l20 -26\"/><path d=\"M600 420 l28 16 l30 -12 l24 24\"/><path d=\"M90 470 l36 -10 l26 20 l34 -4 M126 460 l-4 -26\"/><path d=\"M420 500 l30 -14 l26 16\"/></g><g stroke=\"#f4e3c0\" stroke-width=\"1.5\" $crack opacity=\"0.7\"><path d=\"M42 204 l40 18 l22 -14 l36 26\"/><path d=\"M562 174 l30 22 l34 -8\"/><path d=\"M252 334 l34 12 l18 28\"/></g>"
  "<g stroke=\"#a47848\" stroke-width=\"3\" $crack><path d=\"M60 210 l34 14 l20 -10\"/><path d=\"M580 180 l28 20 l30 -6\"/><path d=\"M300 480 l28 -12 l22 14\"/></g>"
  ""
  "<g fill=\"#ffffff\" opacity=\"0.22\"><ellipse cx=\"120\" cy=\"230\" rx=\"26\" ry=\"5\"/><ellipse cx=\"600\" cy=\"350\" rx=\"30\" ry=\"5\"/><ellipse cx=\"380\" cy=\"510\" rx=\"34\" ry=\"5\"/></g>"
  "<g><ellipse cx=\"120\" cy=\"232\" rx=\"54\" ry=\"12\" fill=\"#3e2a1e\" opacity=\"0.55\"/><ellipse cx=\"112\" cy=\"228\" rx=\"22\" ry=\"4\" fill=\"#bfe6ff\" opacity=\"0.55\"/><ellipse cx=\"610\" cy=\"352\" rx=\"60\" ry=\"13\" fill=\"#3e2a1e\" opacity=\"0.55\"/><ellipse cx=\"600\" cy=\"348\" rx=\"26\" ry=\"4\" fill=\"#bfe6ff\" opacity=\"0.55\"/><ellipse cx=\"370\" cy=\"514\" rx=\"70\" ry=\"13\" fill=\"#3e2a1e\" opacity=\"0.55\"/><ellipse cx=\"360\" cy=\"510\" rx=\"30\" ry=\"4\" fill=\"#bfe6ff\" opacity=\"0.55\"/></g><g fill=\"#ffffff\" opacity=\"0.35\"><circle cx=\"250\" cy=\"300\" r=\"3\"/><circle cx=\"480\" cy=\"220\" r=\"3\"/><circle cx=\"690\" cy=\"470\" r=\"3\"/><circle cx=\"40\" cy=\"440\" r=\"3\"/></g>"
)
for n in 0 1 2 3 4; do
  fill "$src/base/base.template.svg" "$out/base/base_$n.png" SOILTOP="${soilTops[$n]}" SOILLOW="${soilLows[$n]}" \
    GRASSTOP="${grassTops[$n]}" GRASSLOW="${grassLows[$n]}" CLOD="${clods[$n]}" GRAIN="${grains[$n]}" MARKS="${marks[$n]}"
done

# ---- rank badges: rank 2 to 5 ----
rankColors=("#8ccf63" "#5ab8f0" "#e58fb4" "#f2b232")
for n in 0 1 2 3; do
  fill "$src/pirrin/rank/rank.template.svg" "$out/pirrin/rank/rank_$n.png" BG="${rankColors[$n]}" TEXT="★$((n + 2))"
done

# ---- moisture pictures per level (0 shows as 1) ----
moistColors=("#c9a66a" "#c9a66a" "#e0bf4a" "#8ccf63" "#5ab8f0" "#3d8fe0")
moistLights=("#ead7ad" "#ead7ad" "#f5e3a0" "#c6ecaa" "#bfe6ff" "#a8d4ff")
moistWords=("からから" "からから" "かわき気味" "ふつう" "しっとり" "たっぷり")
faces=('<path d="M24 46 L28 42 M36 42 L40 46" stroke="#5a3c2a" stroke-width="3" stroke-linecap="round"/>'
       '<path d="M24 46 L28 42 M36 42 L40 46" stroke="#5a3c2a" stroke-width="3" stroke-linecap="round"/>'
       '<circle cx="26" cy="44" r="2.5" fill="#5a3c2a"/><circle cx="38" cy="44" r="2.5" fill="#5a3c2a"/>'
       '<circle cx="26" cy="42" r="2.5" fill="#3b2a20"/><circle cx="38" cy="42" r="2.5" fill="#3b2a20"/><path d="M28 48 Q32 51 36 48" stroke="#3b2a20" stroke-width="2" fill="none"/>'
       '<circle cx="26" cy="42" r="2.5" fill="#1f3b5a"/><circle cx="38" cy="42" r="2.5" fill="#1f3b5a"/><path d="M27 47 Q32 53 37 47" stroke="#1f3b5a" stroke-width="2.4" fill="none"/>'
       '<path d="M23 42 Q26 39 29 42 M35 42 Q38 39 41 42" stroke="#1f3b5a" stroke-width="2.4" fill="none"/><path d="M27 47 Q32 54 37 47" stroke="#1f3b5a" stroke-width="2.4" fill="#ffffff"/>')
for level in 0 1 2 3 4 5; do
  fill "$src/moist/moist_bar.template.svg" "$out/moist/moist_bar_$level.png" COLOR="${moistColors[$level]}" LIGHT="${moistLights[$level]}"
  fill "$src/moist/moist_icon.template.svg" "$out/moist/moist_icon_$level.png" COLOR="${moistColors[$level]}" FACE="${faces[$level]}"
  fill "$src/moist/moist_word.template.svg" "$out/moist/moist_word_$level.png" COLOR="${moistColors[$level]}" TEXT="${moistWords[$level]}"
done

# ---- medals: bronze, silver, gold in turn ----
medalRims=("#c07a3a" "#9aa6b2" "#e0a82c")
medalFaces=("#e7a86a" "#d4dde6" "#ffd23f")
ribbons=("#7cc85a" "#5ab8f0" "#e58fb4" "#f2a65a")
while IFS=$'\t' read -r medalId; do
  k=$(( (medalId - 1) % 3 ))
  r=$(( (medalId - 1) % 4 ))
  fill "$src/medal/medal.template.svg" "$out/medal/medal_$(printf '%02d' $((medalId - 1))).png" \
    RIM="${medalRims[$k]}" FACE="${medalFaces[$k]}" RIBBON="${ribbons[$r]}" RIBBON2="${ribbons[$(( (r + 1) % 4 ))]}" NUM="$medalId"
done < <(columns "$master/medal.tsv" medalId)

# ---- backgrounds: one per laboratory grade, the sky deepening and the laboratory growing ----
skyTops=("#a9e1ff" "#9fdcff" "#94d6fb" "#a6d8f5" "#b3d4f2" "#c2d1f0" "#ffd6b8" "#ffcfa8" "#f7c2b5" "#d9c2ee" "#c4b8ef" "#a9b6ee" "#8fb0ea" "#7ea6e6")
skyLows=("#e6f7ff" "#e2f6ff" "#def4ff" "#e8f4fb" "#eef2fa" "#f2f0fa" "#fff1e0" "#ffeedd" "#fde7df" "#f1e6f8" "#ebe6fa" "#e3e8fa" "#dbe6fa" "#d4e2f8")
hillFar=("#b9e59a" "#b4e294" "#aede8c" "#a8da86" "#a3d681" "#9ed27c" "#b7d98c" "#b0d487" "#aacf84" "#a6cc8a" "#a0c98c" "#9ac68e" "#94c390" "#8ec092")
hillNear=("#9ed97a" "#98d574" "#92d16e" "#8ccd69" "#87c964" "#82c55f" "#98c870" "#92c36b" "#8cbe67" "#88bb6e" "#82b870" "#7cb572" "#76b274" "#70af76")
roofs=("#e07a5f" "#e07a5f" "#d9734f" "#5ab8f0" "#5ab8f0" "#7cc85a" "#f2a65a" "#f2a65a" "#e58fb4" "#a58fe0" "#a58fe0" "#e0a82c" "#e0a82c" "#ffd23f")
while IFS=$'\t' read -r grade; do
  g=$(( (grade - 1) % ${#skyTops[@]} ))
  floors=$(( 1 + (grade - 1) / 3 ))
  labH=$(( 60 + floors * 44 ))
  windows=""
  for f in $(seq 1 "$floors"); do
    y=$(( -labH + 18 + (f - 1) * 44 ))
    windows+="<rect x=\"20\" y=\"$y\" width=\"30\" height=\"26\" rx=\"5\" fill=\"#bfe6ff\" stroke=\"#c9b48a\" stroke-width=\"3\"/><rect x=\"100\" y=\"$y\" width=\"30\" height=\"26\" rx=\"5\" fill=\"#bfe6ff\" stroke=\"#c9b48a\" stroke-width=\"3\"/>"
  done
  fill "$src/background/bg.template.svg" "$out/background/bg_$(printf '%02d' $((grade - 1))).png" \
    SKYTOP="${skyTops[$g]}" SKYLOW="${skyLows[$g]}" HILLFAR="${hillFar[$g]}" HILLNEAR="${hillNear[$g]}" \
    ROOF="${roofs[$g]}" LABX="70" LABY="760" LABTOP="-$labH" LABH="$labH" ROOFY="-$labH" ROOFPEAK="$(( -labH - 56 ))" \
    WINDOWS="$windows"
done < <(columns "$master/laboratory.tsv" id)
