#!/usr/bin/env bash
# Installs the layouts into the csb folder: every assets/csb/**/NAME.csb is copied as it is, and
# background/bg.template.csb becomes one background/bg_NN.csb per laboratory grade of laboratory.tsv (NN is the
# grade - 1, two digits), naming the background picture of that grade.
# Usage: install_layouts.sh LAYOUT_DIR OUTPUT_DIR MASTER_DATA_DIR
set -euo pipefail
src="$1"; out="$2"; master="$3"
mkdir -p "$out"
while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  mkdir -p "$out/$(dirname "$rel")"
  cp "$file" "$out/$rel"
done < <(find "$src" -name '*.csb' ! -name '*.template.csb' -print0)

template="$src/background/bg.template.csb"
mkdir -p "$out/background"
awk -F'\t' 'NR > 1 && NF > 1 { print $1 }' "$master/laboratory.tsv" | while read -r grade; do
  name="$(printf 'bg_%02d' $((grade - 1)))"
  sed "s/@NAME@/$name/g" "$template" >"$out/background/$name.csb"
done
