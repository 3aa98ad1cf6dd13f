#!/usr/bin/env bash
# with-xvfb.sh SCREEN COMMAND...: runs COMMAND on a virtual X display of
# SCREEN ("1024x768x24") and ends the display after it. Xvfb picks a free
# display number itself (-displayfd), so test programs started at once never
# share one, and says the number only once it takes connections. A display
# whose number a server that is just ending still holds can refuse clients:
# such a display is given up and another one started. The server is told
# not to reset when its last client leaves: a test's short clients (xdotool,
# import) leave it without clients again and again, and a program that
# connected while it was resetting was refused now and then on a loaded
# machine ("could not connect to display").
screen="$1"
shift
dir="$(mktemp -d)"
xvfb=
for attempt in 1 2 3 4 5; do
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
    xvfb=$!
    for _ in $(seq 400); do
        [ -s "$dir/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    if [ -s "$dir/display" ] && xdpyinfo -display ":$(head -n 1 "$dir/display")" >/dev/null 2>&1; then
        break
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=
done
if [ -z "$xvfb" ]; then
    echo "with-xvfb.sh: no virtual display could be started:" >&2
    cat "$dir/log" >&2
    rm -rf "$dir"
    exit 1
fi
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $status
