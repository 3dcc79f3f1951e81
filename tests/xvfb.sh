#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts or stops the X server of the test suite: xvfb.sh start|stop DISPLAYNUM STATEDIR
set -e
cmd=$1 num=$2 dir=$3
pidfile=$dir/xvfb-$num.pid
case $cmd in
start)
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        kill "$(cat "$pidfile")" 2>/dev/null || true
        sleep 0.5
    fi
    # A lock left by a server that died is stale; a live one belongs to
    # another checkout, whose server we must not take over.
    if [ -f "/tmp/.X$num-lock" ]; then
        owner=$(tr -d ' ' <"/tmp/.X$num-lock")
        if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then
            echo "display :$num is held by process $owner; configure with -DVELTO_TEST_DISPLAY=N" >&2
            exit 1
        fi
    fi
    rm -f "/tmp/.X$num-lock" "/tmp/.X11-unix/X$num"
    Xvfb ":$num" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb-$num.log" 2>&1 &
    echo $! >"$pidfile"
    i=0
    while ! xdpyinfo -display ":$num" >/dev/null 2>&1; do
        i=$((i + 1))
        if [ $i -gt 100 ]; then
            echo "Xvfb :$num did not start" >&2
            cat "$dir/xvfb-$num.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    ;;
stop)
    if [ -f "$pidfile" ]; then
        kill "$(cat "$pidfile")" 2>/dev/null || true
        rm -f "$pidfile"
    fi
    ;;
esac
