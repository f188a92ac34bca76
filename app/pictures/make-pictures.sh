#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick. The pictures are kept in the tree and built into
# Orvalis.exe as resources; run this only to draw them again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
font=DejaVu-Sans-Bold

# The About window: 350 by 350 pixels, shown cut to an ellipse. The version and the two lines under
# it lie on the light panel; the three buttons (web site, close, help) on the three discs.
convert -size 350x350 radial-gradient:'#3d82c9'-'#0b2545' \
  -fill none -stroke '#9cc3ea' -strokewidth 3 -draw 'ellipse 175,175 166,166 0,360' \
  -stroke none -fill '#ffffff' -draw 'path "M 175,34 L 205,46 L 205,72 Q 205,94 175,108 Q 145,94 145,72 L 145,46 Z"' \
  -fill '#1f5fa8' -draw 'circle 166,66 166,58' -draw 'rectangle 172,63 190,69' -draw 'rectangle 184,69 187,76' \
  -fill white -font "$font" -pointsize 40 -gravity north -annotate +0+116 'Orvalis' \
  -font DejaVu-Sans -pointsize 13 -fill '#cfe2f6' -annotate +0+164 'password manager' \
  -gravity northwest -fill '#f4f7fb' -stroke '#9cc3ea' -strokewidth 1 -draw 'roundrectangle 102,190 298,244 8,8' \
  -stroke '#1f5fa8' -strokewidth 2 -fill '#e8f0fa' \
  -draw 'circle 147,280 147,259' -draw 'circle 198,280 198,259' -draw 'circle 249,280 249,259' \
  -fill none -strokewidth 2 -draw 'circle 147,280 147,268' -draw 'ellipse 147,280 5,12 0,360' -draw 'line 135,280 159,280' \
  -strokewidth 4 -draw 'line 190,272 206,288' -draw 'line 206,272 190,288' \
  -stroke none -fill '#1f5fa8' -font "$font" -pointsize 24 -gravity northwest -annotate +241+264 '?' \
  -quality 90 about.jpg

# The password generator: 105 by 211 pixels, a column of random characters over a key.
convert -size 105x211 gradient:'#2c6db3'-'#0d2748' \
  -fill '#ffffff90' -font DejaVu-Sans-Mono -pointsize 14 \
  -annotate +8+24 'a7$Kq' -annotate +14+46 'Zr9!x' -annotate +6+68 'm2&Pe' -annotate +16+90 'W#4tb' \
  -fill white -draw 'circle 40,150 40,132' -fill '#1f5fa8' -draw 'circle 40,150 40,142' \
  -fill white -draw 'rectangle 56,145 96,155' -draw 'rectangle 82,155 87,166' -draw 'rectangle 92,155 96,162' \
  -fill '#ffd75e' -font "$font" -pointsize 16 -annotate +10+200 '* * * *' \
  genpwd.gif

# The encryption and decryption wizards: 105 by 146 pixels, a padlock closed and open.
lock() {
  local file=$1 shackle=$2
  convert -size 105x146 gradient:'#2c6db3'-'#0d2748' \
    -fill none -stroke '#e8eef6' -strokewidth 9 -draw "$shackle" \
    -stroke none -fill '#ffd75e' -draw 'roundrectangle 22,70 83,124 6,6' \
    -fill '#7a5a00' -draw 'circle 52,92 52,86' -draw 'rectangle 49,92 55,108' \
    "$file"
}
lock encrypt.gif 'path "M 34,72 L 34,50 Q 34,28 52,28 Q 70,28 70,50 L 70,72"'
lock decrypt.gif 'path "M 34,72 L 34,38 Q 34,16 52,16 Q 70,16 70,38 L 70,46"'

# The setup wizard: 105 by 250 pixels, a gear over three ticked boxes.
convert -size 105x250 gradient:'#2c6db3'-'#0d2748' \
  -fill '#e8eef6' -draw 'translate 52,70 circle 0,0 0,26' \
  -draw 'translate 52,70 rotate 0 rectangle -8,-33 8,33' -draw 'translate 52,70 rotate 45 rectangle -8,-33 8,33' \
  -draw 'translate 52,70 rotate 90 rectangle -8,-33 8,33' -draw 'translate 52,70 rotate 135 rectangle -8,-33 8,33' \
  -fill '#1f5fa8' -draw 'circle 52,70 52,60' \
  -fill none -stroke '#e8eef6' -strokewidth 2 \
  -draw 'rectangle 22,130 36,144' -draw 'rectangle 22,160 36,174' -draw 'rectangle 22,190 36,204' \
  -stroke '#ffd75e' -strokewidth 3 \
  -draw 'polyline 24,137 29,142 38,128' -draw 'polyline 24,167 29,172 38,158' -draw 'polyline 24,197 29,202 38,188' \
  -stroke '#9cc3ea' -strokewidth 4 \
  -draw 'line 46,137 84,137' -draw 'line 46,167 78,167' -draw 'line 46,197 88,197' \
  setup.gif

# The change of master password: 105 by 218 pixels, a key between two turning arrows.
convert -size 105x218 gradient:'#2c6db3'-'#0d2748' \
  -fill none -stroke '#9cc3ea' -strokewidth 5 \
  -draw 'arc 14,50 90,126 200,330' -draw 'arc 14,50 90,126 20,150' \
  -stroke none -fill '#9cc3ea' -draw 'polygon 80,58 94,70 76,74' -draw 'polygon 24,118 10,106 28,102' \
  -fill '#ffd75e' -draw 'circle 38,88 38,74' -fill '#0d2748' -draw 'circle 38,88 38,82' \
  -fill '#ffd75e' -draw 'rectangle 50,84 82,92' -draw 'rectangle 70,92 75,102' -draw 'rectangle 78,92 82,99' \
  -fill '#ffffff90' -font DejaVu-Sans-Mono -pointsize 16 -annotate +14+170 '* * * *' -annotate +14+196 '* * * *' \
  chngmpss.gif

# The new-account wizard: 105 by 257 pixels, an account card with its name and masked password
# under a key, and a plus for the account being added.
convert -size 105x257 gradient:'#2c6db3'-'#0d2748' \
  -fill white -draw 'circle 40,58 40,40' -fill '#1f5fa8' -draw 'circle 40,58 40,50' \
  -fill white -draw 'rectangle 56,53 96,63' -draw 'rectangle 82,63 87,74' -draw 'rectangle 92,63 96,70' \
  -fill '#f4f7fb' -stroke '#9cc3ea' -strokewidth 1 -draw 'roundrectangle 12,104 93,166 6,6' \
  -stroke none -fill '#1f5fa8' -draw 'rectangle 20,114 70,119' -draw 'rectangle 20,126 56,130' \
  -fill '#0d2748' -font "$font" -pointsize 12 -annotate +20+154 '* * * * *' \
  -fill '#ffd75e' -draw 'circle 52,214 52,192' \
  -fill '#0d2748' -draw 'rectangle 48,202 56,226' -draw 'rectangle 40,210 64,218' \
  newpa.gif
