#!/bin/sh
# Runs a test program on the virtual display that the test script started, or on a new one of its own.
if [ -n "${VELMORA_TEST_DISPLAY:-}" ]; then
    DISPLAY=$VELMORA_TEST_DISPLAY exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
