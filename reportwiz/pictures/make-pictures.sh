#!/usr/bin/env bash
# Draws the report wizard's picture with ImageMagick. REPORT.GIF is kept in the tree; run this
# only to draw it again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# A printed page with columns and a total, on a blue band.
convert -size 100x240 gradient:'#2f6db5'-'#12335e' \
  -fill white -stroke '#0b2240' -draw 'rectangle 14,46 86,150' \
  -stroke none -fill '#2f6db5' -draw 'rectangle 20,54 80,60' \
  -fill '#9aa9bb' -draw 'rectangle 20,68 44,71' -draw 'rectangle 50,68 64,71' -draw 'rectangle 70,68 80,71' \
  -draw 'rectangle 20,76 40,79' -draw 'rectangle 50,76 62,79' -draw 'rectangle 70,76 80,79' \
  -draw 'rectangle 20,84 42,87' -draw 'rectangle 50,84 66,87' -draw 'rectangle 70,84 80,87' \
  -draw 'rectangle 20,92 38,95' -draw 'rectangle 50,92 60,95' -draw 'rectangle 70,92 80,95' \
  -stroke '#0b2240' -draw 'line 68,104 81,104' -stroke none -fill '#12335e' -draw 'rectangle 70,108 80,111' \
  -fill '#f2b632' -draw 'rectangle 22,132 28,142' -draw 'rectangle 32,124 38,142' -draw 'rectangle 42,116 48,142' \
  -draw 'rectangle 52,128 58,142' \
  -fill white -font DejaVu-Sans-Bold -pointsize 13 -gravity north -annotate +0+176 'Report' \
  -annotate +0+194 'Wizard' REPORT.GIF
