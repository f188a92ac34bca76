#!/usr/bin/env bash
# Makes the pictures of the picture log-on's Windows tests with ImageMagick: simple drawn scenes
# in each format the log-on reads (JPEG, GIF, BMP), small enough to keep in the sources. Run it
# in this folder to make them again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

convert -size 256x192 gradient:'#87ceeb-#1e5a8c' \
  -fill '#f4d03f' -draw 'circle 200,48 224,48' \
  -fill '#2e8b57' -draw 'polygon 0,192 70,110 140,192' -draw 'polygon 90,192 170,96 256,192' \
  -fill white -draw 'ellipse 70,50 30,12 0,360' \
  -strip -quality 85 hills.jpg

convert -size 240x180 xc:'#fdf6e3' \
  -fill '#dc322f' -draw 'rectangle 20,20 100,80' \
  -fill '#268bd2' -draw 'circle 170,60 200,60' \
  -fill '#859900' -draw 'polygon 40,160 90,100 140,160' \
  -fill '#b58900' -draw 'rectangle 160,110 220,165' \
  -strip shapes.gif

convert -size 200x150 pattern:checkerboard -fill '#6c71c4' -colorize 40 \
  -fill '#cb4b16' -draw 'circle 100,75 130,75' \
  -strip -type palette -compress None BMP3:tiles.bmp
