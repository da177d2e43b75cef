#!/usr/bin/env bash
# The second half of CI: the optimised build with tests and benchmarks. Its tests catch
# what only a plain build shows (an allocator that reuses addresses, optimised floating
# point), and each benchmark runs once so that none of them rots.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
cmake --preset ci-release >/dev/null
cmake --build --preset ci-release -j "$jobs"
# The fuzzer's time budget belongs to the sanitizer build, which catches what it finds.
ctest --preset ci-release -j "$jobs" -E '^fuzz_inputs$'
status=0
for bench in build/ci-release/bench_*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench")
  start=$(date +%s)
  if timeout 600 "$bench" > "build/ci-release/$name.out" 2>&1; then
    echo "ci-release: $name ran ($(( $(date +%s) - start )) s); last line: $(tail -n 1 "build/ci-release/$name.out")"
  else
    echo "ci-release: $name FAILED (status $?); its output:" >&2
    tail -n 30 "build/ci-release/$name.out" >&2
    status=1
  fi
done
exit "$status"
