#!/usr/bin/env bash
# Draws the status icon (icon.png, 64 x 64) and the application icon
# (app-icon.png, 1024 x 1024, with app-icon-256.png for launchers at scale 1):
# a five-petal cherry blossom on a transparent background. Needs ImageMagick. Run it again after changing the drawing:
#   bash host/icons/draw-icons.sh
set -euo pipefail
cd "$(dirname "$0")"

# Draws on a 1024 x 1024 canvas; smaller icons are scaled down from it.
draw_blossom() {
  local out=$1
  local petals=()
  # Each petal is an ellipse pointing away from the centre with a paler
  # heart, turned by 72 degrees from the last.
  for i in 0 1 2 3 4; do
    local angle=$((i * 72))
    petals+=(-draw "translate 512,512 rotate ${angle} fill '#f9b8cc' stroke '#e07d9e' stroke-width 14 ellipse 0,-245 150,235 0,360")
    petals+=(-draw "translate 512,512 rotate ${angle} fill '#fde3ea' stroke none ellipse 0,-230 70,150 0,360")
  done
  local stamens=()
  for i in $(seq 0 11); do
    local angle=$((i * 30))
    stamens+=(-draw "translate 512,512 rotate ${angle} stroke '#c2456b' stroke-width 10 line 0,0 0,-120")
    stamens+=(-draw "translate 512,512 rotate ${angle} fill '#f6d254' stroke none circle 0,-125 0,-103")
  done
  convert -size 1024x1024 xc:none "${petals[@]}" \
    -draw "fill '#e25d87' stroke none circle 512,512 512,440" \
    "${stamens[@]}" \
    -strip "PNG32:${out}"
}

draw_blossom app-icon.png
convert app-icon.png -filter Lanczos -resize 256x256 -strip PNG32:app-icon-256.png
convert app-icon.png -filter Lanczos -resize 64x64 -strip PNG32:icon.png
