#!/bin/sh
# start: one persistent wine server for the prefix that WINEPREFIX names, and
#   wine's background programs, all with their output on the null device.
# stop: ends them.
set -eu
quietly() {
    "$@" </dev/null >/dev/null 2>&1
}
case "${1:-}" in
start)
    # Status 2: a server runs already. One that listing the tests left, or
    # that a test outside the fixture started, ends seconds after its last
    # program: wait for it, then start ours. One that an interrupted run left
    # running is persistent already and is kept.
    status=0
    quietly wineserver -p || status=$?
    if [ "$status" -eq 2 ]; then
        quietly timeout 10 wineserver -w || true
        quietly wineserver -p || [ $? -eq 2 ]
    elif [ "$status" -ne 0 ]; then
        exit "$status"
    fi
    quietly wine wineboot.exe
    ;;
stop)
    wineserver -k
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
