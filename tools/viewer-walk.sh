#!/bin/sh
# tools/viewer-walk.sh SECONDS [BUILD [STEPS]]: runs the viewer walk of
# BUILD/tools/viewer-walk (BUILD defaults to build) with random seeds, STEPS
# steps each (3000 by default), until SECONDS have passed. Stops at the first
# seed that breaks an invariant, whose report it prints, and exits 1; exits 0
# when every seed held.
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 SECONDS [BUILD [STEPS]]" >&2
    exit 2
fi
seconds=$1
build=${2:-build}
steps=${3:-3000}
walk=$build/tools/viewer-walk
if [ ! -x "$walk" ]; then
    echo "$0: $walk is not built" >&2
    exit 2
fi
end=$(( $(date +%s) + seconds ))
runs=0
while [ "$(date +%s)" -lt "$end" ]; do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    start=$(date +%s)
    if ! "$walk" --seed "$seed" --steps "$steps"; then
        echo "$0: seed $seed broke the walk after $runs seeds that held" >&2
        exit 1
    fi
    runs=$((runs + 1))
    echo "seed $seed held for $steps steps ($(( $(date +%s) - start )) s)"
done
echo "$runs seeds held"
