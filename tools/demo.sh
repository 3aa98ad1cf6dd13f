#!/usr/bin/env bash
# The main job until the viewer exists: dicomtool over data we make ourselves.
set -euo pipefail
build=${1:-build}
tool="$build/tools/dicomtool"
echo "== data dictionary"
for tag in "0010 0010" "0028 0010" "7FE0 0010" "FFFE E000" "0029 0010" "6002 3000" "0020 3105"; do
  printf '(%s)\t' "${tag/ /,}"
  "$tool" dict $tag
done
