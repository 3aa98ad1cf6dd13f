#!/usr/bin/env bash
# dicomtool over data we make ourselves: dictionary look-ups, then a two-frame
# image read, listed, converted to JPEG lossless, RLE and implicit VR, and decoded.
set -euo pipefail
build=${1:-build}
tool="$build/tools/dicomtool"
echo "== data dictionary"
for tag in "0010 0010" "0028 0010" "7FE0 0010" "FFFE E000" "0029 0010" "6002 3000" "0020 3105"; do
  printf '(%s)\t' "${tag/ /,}"
  "$tool" dict $tag
done

# A small 16-bit grey image of two frames, made here, through the file object.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/ramp.raw" <<'PY'
import struct, sys
rows = cols = 64
with open(sys.argv[1], "wb") as out:
    out.write(b"".join(struct.pack("<H", (r * 61 + c * 17) % 4096) for r in range(rows) for c in range(cols)))
PY
echo "native $work/ramp.dcm $work/ramp.raw 64 64 1 16 12 0 2" > "$work/jobs.txt"
/usr/bin/python3 "$(dirname "$0")/dicomframes.py" "$work/jobs.txt"
echo "== load"
"$tool" load "$work/ramp.dcm"
echo "== listing, first rows"
"$tool" list "$work/ramp.dcm" | head -12
for code in 5 6 1; do
  echo "== convert to code $code, load the result, decode its frames"
  "$tool" convert "$work/ramp.dcm" "$work/ramp_$code.dcm" "$code"
  "$tool" load "$work/ramp_$code.dcm"
  mkdir -p "$work/frames_$code"
  "$tool" frames "$work/ramp_$code.dcm" "$work/frames_$code"
  cmp -s "$work/frames_$code/frame0000.raw" "$work/ramp.raw" && echo "frame 0 is the source image"
done
