#!/usr/bin/env bash
# The rename guard itself: in a small tree it refuses each way of calling rename outside FileUtils, and lets
# FileUtils's own, comments and names that only contain the word through.
# usage: renames_only_in_fileutils_selftest.sh SOURCE_DIR
set -uo pipefail
guard="$1/tests/architecture/renames_only_in_fileutils.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/src/io" "$tree/Classes" "$tree/host" "$tree/tools/x"
echo 'int f() { return ::rename("a", "b"); }' > "$tree/engine/src/io/FileUtils.cpp"
cat > "$tree/Classes/Quiet.cpp" <<'CPP'
// the old file is renamed (std::rename) into place
void renameLater(); void onRename(int);
int g() { onRename(1); return 0; }  // std::rename(a, b) only in a comment
CPP
"$guard" "$tree" > /dev/null || { echo "selftest: a clean tree was refused"; "$guard" "$tree"; exit 1; }
failed=0
for call in 'std::rename(a.c_str(), b.c_str());' '::rename(a, b);' 'std::filesystem::rename(a, b, ec);' \
            'fs::rename (a, b);' 'renameat(AT_FDCWD, a, AT_FDCWD, b);'; do
  for dir in engine Classes host tools/x; do
    echo "void h() { $call }" > "$tree/$dir/Planted.cpp"
    if "$guard" "$tree" > /dev/null; then
      echo "selftest: not caught in $dir: $call"
      failed=1
    fi
    rm "$tree/$dir/Planted.cpp"
  done
done
[ "$failed" -eq 0 ] && echo "the rename guard refuses every planted rename"
exit "$failed"
