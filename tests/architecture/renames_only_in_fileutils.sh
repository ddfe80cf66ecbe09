#!/usr/bin/env bash
# Every file the engine, the game, the host and the tools write or move goes through engine::FileUtils (its atomic
# write, or moveFile), which syncs the file and its folder and names its temporary files uniquely: no other source
# file calls rename (std::rename, ::rename, std::filesystem::rename, renameat). Comments do not count. Every
# offending line is printed as FILE:LINE: TEXT; exit 1 when there is one.
# usage: renames_only_in_fileutils.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
allowed="engine/src/io/FileUtils.cpp"
faults=0
while IFS= read -r hit; do
  file=${hit%%:*}
  [ "$file" = "$allowed" ] && continue
  code=${hit#*:*:}
  code=${code%%//*}
  grep -qE '(^|[^[:alnum:]_])rename(at2?)?[[:space:]]*\(' <<< "$code" || continue
  echo "$hit (a file is written or moved through engine::FileUtils)"
  faults=$((faults + 1))
done < <(grep -rnE --include='*.h' --include='*.cpp' 'rename' engine Classes host tools 2>/dev/null)
if [ "$faults" -gt 0 ]; then
  echo "$faults rename call(s) outside $allowed"
  exit 1
fi
echo "files are renamed only inside $allowed"
