#!/usr/bin/env bash
# Regenerates the documents made from the program itself: docs/components.md (every
# registered component, settings asset and record with its fields) from the reflection
# registry. CTest fails while the committed file differs from what the program says.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target mercury >/dev/null
mkdir -p docs
build/release/mercury --describe-components > docs/components.md
echo "gen-docs: wrote docs/components.md"
