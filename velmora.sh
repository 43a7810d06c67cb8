#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian 12 machine.
#   ./velmora.sh run    install what is missing, build, start reelbox
#   ./velmora.sh test   install what is missing, build, run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config qt6-base-dev libgl-dev zlib1g-dev liblzma-dev libasound2-dev
          libx11-dev libxcb1-dev libxcb-xtest0-dev xvfb xauth openbox pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
          xdg-utils desktop-file-utils)
BUILD_DIR=${VELMORA_BUILD_DIR:-build}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

build() {
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# The mixer tests want a sound server with a null sink; start one unless one already answers.
PULSE_STARTED=
start_sound_server() {
    if ! pactl info >/dev/null 2>&1; then
        pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
            --load="module-null-sink sink_name=velmora_null" --load=module-native-protocol-unix 2>/dev/null ||
            return 0
        PULSE_STARTED=1
        for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    # Tests give themselves their own HOME and XDG folders, where the client would not find the server.
    local server
    server=$(pactl info 2>/dev/null | sed -n 's/^Server String: //p')
    case "$server" in /*) export PULSE_SERVER="unix:$server" ;; ?*) export PULSE_SERVER="$server" ;; esac
    return 0
}
stop_sound_server() {
    [ -n "$PULSE_STARTED" ] && pulseaudio --kill 2>/dev/null || true
}

# One virtual X server for the tests that need a real display: starting a server per test (xvfb-run) now
# and then hands a test a display that is not ready yet.
XVFB_PID=
start_display() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 1 100); do [ -s "$numberFile" ] && break; sleep 0.1; done
    if [ -s "$numberFile" ]; then
        export VELMORA_TEST_DISPLAY=":$(head -n 1 "$numberFile")"
    fi
    rm -f "$numberFile"
}
stop_display() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}

case "${1:-}" in
run)
    install_missing
    build
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        echo "No display: starting reelbox on a virtual X server."
        exec xvfb-run -a "$BUILD_DIR/reelbox/reelbox" "${@:2}"
    fi
    exec "$BUILD_DIR/reelbox/reelbox" "${@:2}"
    ;;
test)
    install_missing
    build
    start_sound_server
    start_display
    trap 'stop_sound_server; stop_display' EXIT
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
