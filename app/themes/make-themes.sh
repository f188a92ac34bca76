#!/usr/bin/env bash
# Draws the pictures of the sample image themes with ImageMagick. They ship in the folder "Themes"
# beside the program, and a new data file gets one theme for each (logon/SampleThemes.cpp), so a
# new user can choose a picture log-on at once. The pictures are kept in the tree; run this only
# to draw them again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# Harbour: 360 by 270 pixels, for a grid of 4 by 3 cells: each cell holds something of its own
# (sun, gulls, lighthouse, sail boats, a buoy, a crab on the pier ...).
convert -size 360x170 gradient:'#7ec3f0'-'#f7e3b5' \
  \( -size 360x100 gradient:'#2a7fb8'-'#0d3b66' \) -append \
  -fill '#ffd34d' -draw 'circle 60,55 60,27' \
  -fill none -stroke '#ffd34d' -strokewidth 3 \
  -draw 'line 60,15 60,5' -draw 'line 20,55 10,55' -draw 'line 100,55 110,55' -draw 'line 32,27 25,20' -draw 'line 88,27 95,20' \
  -stroke '#3a3a3a' -strokewidth 2 \
  -draw 'path "M 140,40 Q 147,32 154,40 Q 161,32 168,40"' -draw 'path "M 180,60 Q 186,53 192,60 Q 198,53 204,60"' \
  -stroke none -fill white -draw 'ellipse 240,40 34,13 0,360' -draw 'ellipse 262,32 22,13 0,360' \
  -fill '#f4f4f4' -draw 'polygon 300,170 312,60 330,60 342,170' \
  -fill '#d62828' -draw 'rectangle 305,110 337,128' -draw 'rectangle 309,75 333,92' \
  -fill '#333333' -draw 'rectangle 309,48 333,60' -fill '#ffec8a' -draw 'rectangle 313,50 329,58' \
  -fill '#d62828' -draw 'polygon 305,48 321,34 337,48' \
  -fill '#ffec8a' -draw 'polygon 333,54 360,44 360,64' \
  -fill '#8b5a2b' -draw 'polygon 20,200 130,200 115,222 35,222' \
  -fill white -draw 'polygon 75,196 75,120 120,196' -fill '#ffd34d' -draw 'polygon 70,196 70,135 35,196' \
  -fill '#5a3a1a' -draw 'rectangle 72,118 75,200' \
  -fill '#e9e9e9' -draw 'polygon 180,235 255,235 245,252 190,252' \
  -fill '#e63946' -draw 'polygon 215,232 215,170 250,232' -fill '#457b9d' -draw 'polygon 212,232 212,182 187,232' \
  -fill '#4a2f14' -draw 'rectangle 212,168 215,236' \
  -fill '#f77f00' -draw 'circle 150,250 150,240' -fill white -draw 'rectangle 140,248 160,252' \
  -fill '#6b4423' -draw 'rectangle 270,195 360,210' -draw 'rectangle 280,210 286,270' -draw 'rectangle 330,210 336,270' \
  -fill '#e4572e' -draw 'ellipse 310,187 12,8 0,360' \
  -stroke '#e4572e' -strokewidth 2 -draw 'line 298,185 290,178' -draw 'line 322,185 330,178' \
  -stroke white -strokewidth 1 -fill none \
  -draw 'path "M 0,185 Q 15,180 30,185 T 60,185 T 90,185"' -draw 'path "M 140,200 Q 155,195 170,200 T 200,200 T 230,200"' \
  -draw 'path "M 40,255 Q 55,250 70,255 T 100,255"' -draw 'path "M 230,262 Q 245,257 260,262"' \
  -quality 90 Harbour.jpg

# Fruit Bowl: 320 by 320 pixels on a checked cloth, for a grid of 4 by 4 cells: a fruit or a
# vegetable in every cell.
convert -size 80x80 pattern:checkerboard -scale 400% -fill '#fdf0d5' -colorize 70% -stroke '#5a4030' -strokewidth 1 \
  -fill '#d62828' -draw 'circle 40,42 40,16' -fill '#3a5a1a' -draw 'rectangle 39,10 42,20' -fill '#5fa83a' -draw 'ellipse 50,14 9,4 0,360' \
  -fill '#f77f00' -draw 'circle 120,42 120,16' -fill '#3a5a1a' -draw 'circle 120,17 120,14' \
  -fill '#ffd60a' -draw 'ellipse 200,42 30,18 0,360' -fill '#e0b800' -draw 'circle 232,42 232,38' -draw 'circle 168,42 168,38' \
  -fill '#6a3d9a' -draw 'circle 270,30 270,22' -draw 'circle 290,30 290,22' -draw 'circle 280,45 280,37' \
  -draw 'circle 262,45 262,37' -draw 'circle 298,45 298,37' -draw 'circle 280,60 280,52' -fill '#3a5a1a' -draw 'rectangle 279,12 282,22' \
  -fill '#9bc53d' -draw 'circle 40,130 40,112' -draw 'circle 40,108 40,96' -fill '#4a2f14' -draw 'rectangle 39,86 42,98' \
  -fill '#ff4d6d' -draw 'polygon 100,100 140,100 120,145' -draw 'circle 110,102 110,92' -draw 'circle 130,102 130,92' \
  -fill '#2d6a4f' -draw 'polygon 104,94 120,86 136,94' \
  -fill '#f4a261' -draw 'ellipse 200,120 28,24 0,360' -fill '#e76f51' -draw 'ellipse 192,114 10,8 0,360' \
  -fill '#2d6a4f' -draw 'ellipse 280,122 30,20 0,360' -fill '#d62828' -draw 'ellipse 280,122 24,14 0,360' \
  -fill '#111111' -draw 'circle 272,120 272,118' -draw 'circle 288,124 288,122' -draw 'circle 280,116 280,114' \
  -fill '#f77f00' -draw 'polygon 25,180 55,180 40,230' -fill '#2d6a4f' -draw 'polygon 32,180 40,165 48,180' \
  -fill '#e9d8a6' -draw 'ellipse 120,205 28,22 0,360' -fill '#cbb682' -draw 'ellipse 120,205 18,14 0,360' \
  -fill '#8ac926' -draw 'ellipse 200,205 26,14 20,200' -fill '#b7e4c7' -draw 'ellipse 200,205 18,8 0,360' \
  -fill '#c1121f' -draw 'circle 270,210 270,200' -draw 'circle 292,204 292,194' \
  -fill '#2d6a4f' -draw 'line 270,200 282,180' -draw 'line 292,194 282,180' \
  -fill '#5fa83a' -draw 'ellipse 40,285 16,26 0,360' -fill '#3a7d44' -draw 'ellipse 40,285 8,20 0,360' \
  -fill '#ffba08' -draw 'polygon 95,300 145,300 120,255' -fill '#fff3b0' -draw 'polygon 108,295 132,295 120,270' \
  -fill '#7b2cbf' -draw 'ellipse 200,288 18,26 0,360' -fill '#2d6a4f' -draw 'polygon 190,262 200,250 210,262' \
  -fill '#6f4518' -draw 'circle 280,285 280,260' -fill '#f1e3c8' -draw 'circle 280,285 280,272' \
  -quality 90 Fruit.jpg

# Night Sky: 360 by 240 pixels for click positions: a moon, bright stars, a comet and a town's
# roofs, places a user can find again to the pixel.
convert -size 360x240 gradient:'#0b1026'-'#2b2f77' \
  -fill '#fdf6c3' -draw 'circle 290,55 290,25' -fill '#1a1f4f' -draw 'circle 305,48 305,22' \
  -fill white \
  -draw 'circle 40,30 40,28' -draw 'circle 95,60 95,57' -draw 'circle 150,25 150,23' -draw 'circle 205,80 205,77' \
  -draw 'circle 60,110 60,108' -draw 'circle 130,120 130,117' -draw 'circle 240,130 240,128' -draw 'circle 330,115 330,113' \
  -fill '#ffe066' -draw 'polygon 180,40 184,50 195,50 186,56 190,67 180,60 170,67 174,56 165,50 176,50' \
  -draw 'polygon 80,150 83,158 92,158 85,163 88,172 80,166 72,172 75,163 68,158 77,158' \
  -fill '#ffffffa0' -draw 'polygon 220,20 260,40 258,44' -fill white -draw 'circle 259,42 259,39' \
  -fill '#111428' -draw 'polygon 0,240 0,200 30,180 60,200 60,240' -draw 'rectangle 60,190 110,240' \
  -draw 'polygon 110,240 110,195 140,170 170,195 170,240' -draw 'rectangle 170,205 230,240' \
  -draw 'polygon 230,240 230,185 250,160 270,185 270,240' -draw 'rectangle 270,200 360,240' \
  -fill '#ffd166' -draw 'rectangle 20,210 30,220' -draw 'rectangle 80,205 90,215' -draw 'rectangle 135,200 145,212' \
  -draw 'rectangle 245,195 255,207' -draw 'rectangle 300,215 310,225' -draw 'rectangle 330,210 340,220' \
  -quality 90 NightSky.jpg
