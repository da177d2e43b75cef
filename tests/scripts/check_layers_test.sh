#!/usr/bin/env bash
# The layering check passes on a tree whose includes go down and fails, naming the
# file and the include, on each kind of upward include planted into a copy.
set -euo pipefail
src="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
check="$src/scripts/check-layers.sh"

make_tree() {
  rm -rf "$tmp/t"; mkdir -p "$tmp/t"/{engine/core,core,liquid,game,collections,scene}
  echo '#include "engine/core/Log.h"' > "$tmp/t/core/A.h"
  echo '#include "core/A.h"' > "$tmp/t/liquid/B.h"
  echo '#include "liquid/B.h"' > "$tmp/t/game/C.cpp"
  echo '#include <vector>' > "$tmp/t/engine/core/Log.h"
}

make_tree
"$check" "$tmp/t" >/dev/null || { echo "FAIL: a clean tree was rejected"; exit 1; }

fail=0
for plant in "engine/core/Log.h:game/C.h" "liquid/B.h:game/C.h" "collections/D.h:core/A.h" "scene/E.cpp:liquid/B.h"; do
  make_tree
  file="${plant%%:*}"; inc="${plant#*:}"
  echo "#include \"$inc\"" >> "$tmp/t/$file"
  if out=$("$check" "$tmp/t" 2>&1); then
    echo "FAIL: $file including $inc was accepted"; fail=1
  elif [[ "$out" != *"$file"*"$inc"* ]]; then
    echo "FAIL: the message does not name $file and $inc: $out"; fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "check_layers_test: 1 clean tree accepted, 4 planted upward includes rejected"
exit "$fail"
