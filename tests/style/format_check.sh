#!/usr/bin/env bash
# Style.SourcesAreFormatted: every tracked C/C++ source is as scripts/format leaves it. Skipped (exit 77) when the
# formatter is missing or the sources are not a git checkout, since the check then cannot say anything.
set -uo pipefail
root="${1:?usage: format_check.sh SOURCE_DIR}"
if ! command -v "${SPROUT_CLANG_FORMAT:-clang-format-14}" >/dev/null 2>&1; then
  echo "SKIPPED: ${SPROUT_CLANG_FORMAT:-clang-format-14} is not installed (scripts/setup installs it); formatting not checked"
  exit 77
fi
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIPPED: $root is not a git checkout; formatting not checked"
  exit 77
fi
exec "$root/scripts/format" --check
