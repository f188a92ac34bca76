#!/usr/bin/env bash
# Draws the query wizard's icons (16 and 32 pixels in each file) and its two pictures with
# ImageMagick. The files are kept in the tree and lie beside the program; run this only to draw
# them again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# icon <file> <draw arguments for a 32x32 canvas...>
icon() {
  local file=$1
  shift
  convert -size 32x32 xc:none "$@" /tmp/tamsel-icon-32.png
  convert /tmp/tamsel-icon-32.png -resize 16x16 /tmp/tamsel-icon-16.png
  convert /tmp/tamsel-icon-16.png /tmp/tamsel-icon-32.png "$file"
}

# A funnel, the sign of a filter.
funnel='polygon 3,5 29,5 19,17 19,27 13,30 13,17'

# "Query Options": pick a saved query, make a new one, apply none.
icon QWPICK.ICO -fill white -stroke '#203040' -strokewidth 2 -draw 'rectangle 3,3 24,28' -stroke none \
  -fill '#203040' -draw 'rectangle 7,8 20,10' -draw 'rectangle 7,14 20,16' -draw 'rectangle 7,20 16,22' \
  -fill '#2e8b3a' -draw 'polygon 18,22 22,26 30,15 27,13 22,21 20,19'
icon QWNEW.ICO -fill '#1f5fa8' -draw "$funnel" -fill '#f0c020' -stroke '#906000' -strokewidth 1 \
  -draw 'polygon 25,17 27,22 32,22 28,25 30,31 25,27 20,31 22,25 18,22 23,22'
icon QWNONE.ICO -fill '#1f5fa8' -draw "$funnel" -stroke '#c0392b' -strokewidth 4 -draw 'line 4,4 28,28'
# "Combine Queries": join by AND, by OR, or not at all.
icon QWAND.ICO -fill '#1f5fa8' -draw 'circle 11,16 11,6' -fill '#2e8b3aC0' -draw 'circle 21,16 21,6'
icon QWOR.ICO -fill '#1f5fa8' -draw 'circle 11,16 11,6' -draw 'circle 21,16 21,6' -fill '#6fa0e0' \
  -draw 'circle 16,16 16,10'
icon QWNOJOIN.ICO -fill '#1f5fa8' -draw 'circle 9,16 9,9' -draw 'circle 23,16 23,9' -stroke '#c0392b' \
  -strokewidth 3 -draw 'line 16,4 16,28'
# The search's cancel.
icon QHIT.ICO -fill '#c0392b' -draw 'roundrectangle 3,3 28,28 5,5' -fill white -draw 'rectangle 10,10 21,21'

# The wizard's pictures: a funnel over rows of records, in two colours.
picture() {
  local file=$1 sky=$2 ground=$3
  convert -size 172x300 "gradient:$sky-$ground" \
    -fill '#ffffffd0' -draw 'roundrectangle 20,40 152,250 10,10' \
    -fill '#20304060' -draw 'rectangle 34,150 138,158' -draw 'rectangle 34,170 138,178' \
    -draw 'rectangle 34,190 138,198' -draw 'rectangle 34,210 138,218' -draw 'rectangle 34,230 110,238' \
    -fill '#1f5fa8' -draw 'polygon 40,56 132,56 98,100 98,132 74,142 74,100' \
    -fill '#f0c020' -draw 'rectangle 80,143 92,148' \
    "$file"
}
picture QWIMAGE1.GIF '#dbe9f8' '#7ea8d8'
picture QWIMAGE2.GIF '#e4f4e0' '#82b878'
rm -f /tmp/tamsel-icon-16.png /tmp/tamsel-icon-32.png
