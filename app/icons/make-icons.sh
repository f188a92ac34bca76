#!/usr/bin/env bash
# Draws the program's icons (16 and 32 pixels in each file) with ImageMagick. The .ico files are
# kept in the tree; run this only to draw them again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# icon <file> <draw arguments for a 32x32 canvas...>
icon() {
  local file=$1
  shift
  convert -size 32x32 xc:none "$@" /tmp/orv-icon-32.png
  convert /tmp/orv-icon-32.png -resize 16x16 /tmp/orv-icon-16.png
  convert /tmp/orv-icon-16.png /tmp/orv-icon-32.png "$file"
}

arrow_up='path "M 16,5 L 27,17 L 20,17 L 20,27 L 12,27 L 12,17 L 5,17 Z"'
arrow_down='path "M 16,27 L 27,15 L 20,15 L 20,5 L 12,5 L 12,15 L 5,15 Z"'

# The program: a key on a blue shield.
icon 0Orvalis.ico -fill '#1f5fa8' -draw 'roundrectangle 2,2 29,29 6,6' \
  -fill white -draw 'circle 11,16 11,10' -fill '#1f5fa8' -draw 'circle 11,16 11,13' \
  -fill white -draw 'rectangle 16,14 27,18' -draw 'rectangle 22,18 24,22' -draw 'rectangle 26,18 27,21'
# The notification-area menu.
icon restore.ico -fill white -stroke '#203040' -strokewidth 2 -draw 'rectangle 4,7 27,25' \
  -fill '#1f5fa8' -draw 'rectangle 4,7 27,11'
icon blank.ico
icon _circhk.ico -fill '#2e8b3a' -draw 'circle 16,16 16,3' -fill none -stroke white -strokewidth 4 \
  -draw 'polyline 9,16 14,22 23,10'
icon _cirx.ico -fill '#c0392b' -draw 'circle 16,16 16,3' -stroke white -strokewidth 4 \
  -draw 'line 10,10 22,22' -draw 'line 22,10 10,22'
icon _KEYS.ICO -fill '#d4a017' -draw 'circle 10,16 10,9' -fill none -draw 'rectangle 14,14 29,18' \
  -fill '#d4a017' -draw 'rectangle 14,14 29,18' -draw 'rectangle 24,18 26,23' -fill white -draw 'circle 10,16 10,13'
icon _PLAY.ICO -fill '#2e8b3a' -draw 'polygon 8,4 27,16 8,28'
icon _jobexec.ico -fill '#3a7bd5' -draw 'circle 16,16 16,3' -fill none -stroke white -strokewidth 2 \
  -draw 'ellipse 16,16 6,13 0,360' -draw 'line 3,16 29,16' -draw 'line 16,3 16,29'
icon _HELPBK.ICO -fill '#1f5fa8' -draw 'roundrectangle 5,3 27,29 3,3' -fill white -pointsize 22 \
  -font DejaVu-Sans-Bold -gravity center -annotate +0+1 '?'
icon _FOURSTR.ICO -fill '#d4a017' -draw 'circle 9,9 9,4' -draw 'circle 23,9 23,4' -draw 'circle 9,23 9,18' \
  -draw 'circle 23,23 23,18'
icon _exit.ico -fill '#8b5a2b' -draw 'rectangle 6,3 20,29' -fill '#c0392b' -draw 'polygon 16,16 26,8 26,12 30,12 30,20 26,20 26,24'
# The toolbar.
icon LOGON.ICO -fill '#2e8b3a' -draw 'circle 16,16 16,3' -fill none -stroke white -strokewidth 4 \
  -draw 'polyline 9,16 14,22 23,10'
icon LOGOFF.ICO -fill '#c0392b' -draw 'circle 16,16 16,3' -stroke white -strokewidth 4 \
  -draw 'line 10,10 22,22' -draw 'line 22,10 10,22'
icon INSERT.ICO -fill '#2e8b3a' -draw 'rectangle 13,4 19,28' -draw 'rectangle 4,13 28,19'
icon CHANGE.ICO -stroke '#d4a017' -strokewidth 6 -draw 'line 7,25 24,8' -stroke '#203040' -strokewidth 2 \
  -draw 'line 4,28 8,24'
icon DELETE.ICO -stroke '#c0392b' -strokewidth 6 -draw 'line 7,7 25,25' -draw 'line 25,7 7,25'
icon TOP.ICO -fill '#203040' -draw 'rectangle 5,3 27,6' -draw "$arrow_up"
icon BOTTOM.ICO -fill '#203040' -draw 'rectangle 5,26 27,29' -draw "$arrow_down"
icon PAGEUP.ICO -fill '#203040' -draw 'polygon 16,3 28,14 4,14' -draw 'polygon 16,15 28,26 4,26'
icon PAGEDOWN.ICO -fill '#203040' -draw 'polygon 16,29 28,18 4,18' -draw 'polygon 16,17 28,6 4,6'
icon UP.ICO -fill '#203040' -draw "$arrow_up"
icon DOWN.ICO -fill '#203040' -draw "$arrow_down"
icon LOCATE.ICO -fill none -stroke '#203040' -strokewidth 3 -draw 'circle 13,13 13,5' -strokewidth 5 \
  -draw 'line 19,19 28,28'
icon COPYFLD.ICO -fill white -stroke '#203040' -strokewidth 2 -draw 'rectangle 4,4 19,21' -draw 'rectangle 12,11 27,28'
icon HELP.ICO -fill '#1f5fa8' -draw 'circle 16,16 16,3' -fill white -pointsize 22 -font DejaVu-Sans-Bold \
  -gravity center -annotate +0+1 '?'
# The account list: its window, and the status of each account (expired, expiring, watched, in date).
icon winpyr.ico -fill white -stroke '#203040' -strokewidth 2 -draw 'rectangle 3,4 28,27' \
  -fill '#1f5fa8' -draw 'rectangle 3,4 28,9' -stroke none -fill '#203040' \
  -draw 'rectangle 7,13 10,15' -draw 'rectangle 12,13 24,15' -draw 'rectangle 7,18 10,20' \
  -draw 'rectangle 12,18 22,20' -draw 'rectangle 7,23 10,25' -draw 'rectangle 12,23 24,25'
light() {
  icon "$1" -fill "$2" -stroke "$3" -strokewidth 2 -draw 'circle 16,16 16,3' -stroke none -fill '#ffffffa0' \
    -draw 'ellipse 12,10 5,3 0,360'
}
light RED.ICO '#d03020' '#801810'
light YELLOW.ICO '#f0c020' '#906000'
light GREEN.ICO '#30a040' '#106020'
icon GLASSES.ICO -fill '#c8e4ff' -stroke '#203040' -strokewidth 3 -draw 'circle 8,18 8,12' -draw 'circle 24,18 24,12' \
  -fill none -draw 'arc 13,14 19,22 200,340' -strokewidth 2 -draw 'line 2,16 2,10' -draw 'line 30,16 30,10'
# The repair window's tag mark.
icon CHECK.ICO -fill none -stroke '#2e8b3a' -strokewidth 5 -draw 'polyline 6,17 13,24 26,8'
rm -f /tmp/orv-icon-16.png /tmp/orv-icon-32.png
