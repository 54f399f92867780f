#!/usr/bin/env bash
# Runs a command on an X display of its own: a fresh Xvfb on a free display number, managed by openbox,
# so that the command's windows are real top-level windows and its pointer moves reach no one else's.
# Usage: own-display.sh COMMAND [ARGUMENTS...]
set -euo pipefail

work=$(mktemp -d)
server="" manager="" command=""

stop()
{
    for pid in $command $manager $server; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

fail()
{
    echo "own-display: $1" >&2
    cat "$work"/*.log >&2 2>/dev/null || true
    exit 1
}

# The server picks a free display number itself and writes it once it accepts connections.
mkfifo "$work/display"
exec {ready}<>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
read -r -t 10 -u "$ready" number || fail "Xvfb gave no display within 10 s"
export DISPLAY=":$number"

# Openbox runs its start-up command once it manages the screen.
openbox --sm-disable --startup "touch $work/managed" >"$work/manager.log" 2>&1 &
manager=$!
for _ in $(seq 100); do
    [ -e "$work/managed" ] && break
    kill -0 "$manager" 2>/dev/null || fail "openbox ended"
    sleep 0.1
done
[ -e "$work/managed" ] || fail "openbox did not manage the screen within 10 s"

# In the background, so that a signal reaches the traps at once.
"$@" &
command=$!
status=0
wait "$command" || status=$?
command=""
exit "$status"
