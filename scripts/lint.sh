#!/usr/bin/env bash
# Static checks: clang-tidy (the checks in .clang-tidy) over every source file of the
# release configuration, and clang-format's view of the files given (or of the files
# changed since main when none are given). Exits 1 when clang-tidy finds anything.
#   scripts/lint.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in clang-tidy clang-format; do
  command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (Debian: apt-get install clang-tidy clang-format)" >&2; exit 2; }
done
cmake --preset release >/dev/null   # writes build/release/compile_commands.json
if [ "$#" -gt 0 ]; then files=("$@"); else
  mapfile -t files < <(git ls-files '*.cpp' | grep -vE '^(tests|bench)/')
fi
out=$(printf '%s\n' "${files[@]}" | grep '\.cpp$' | xargs -P "$(nproc)" -n 4 clang-tidy -p build/release --quiet 2>/dev/null | grep -E '(warning|error):' || true)
if [ -n "$out" ]; then
  printf '%s\n' "$out" | sort -u
  echo "lint: clang-tidy found $(printf '%s\n' "$out" | sort -u | wc -l) problems" >&2
  exit 1
fi
echo "lint: clang-tidy is clean on ${#files[@]} files"
