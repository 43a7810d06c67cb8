#!/usr/bin/env bash
# Redraws reelbox's button pictures (GIF, the player bar's colour made transparent) and tool bar pictures
# (PNG) into reelbox/gif. Needs qt6-base-dev, g++, pkg-config and ImageMagick's convert.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../reelbox/gif"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -fPIC -O1 "$here/make-button-gifs.cpp" -o "$work/draw" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw" "$work"

for name in START STARTMOUSEON PAUSE PAUSEMOUSEON STOP STOPMOUSEON BACKWARD BACKWARDGREEN \
            FORWARD FORWARDGREEN SOUND MUTESOUND; do
    convert "$work/$name.png" -background "rgb(245,245,245)" -flatten -transparent "rgb(245,245,245)" \
        "$out/$name.gif"
done
cp "$work"/toolbar-*.png "$out/"
