#!/usr/bin/env bash
# Draws the program's pictures into data/pictures/: the 150 x 170 picture of the about panel and
# the setup dialog (pelvor.jpg), and the application icon for the window, the tray and the
# desktop entry (pelvor-SIZE.png for 16 to 256 pixels, and pelvor.svg with the same drawing).
# Needs ImageMagick and the DejaVu fonts (fonts-dejavu-core); the results are kept in the
# repository, so building the program does not need ImageMagick.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/data/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
command -v convert >/dev/null || { echo "make-pictures.sh: ImageMagick's convert is missing" >&2; exit 1; }

blue_dark='#204A87'
blue='#3465A4'
blue_light='#729FCF'
yellow='#FCE94F'
yellow_dark='#C4A000'

# --- The application icon: two chain links across a blue tile, drawn at 256 x 256. ----------
# One link is a rounded bar with a hole, laid along the diagonal (turned by -45 degrees around
# the middle); the second overlaps the first by a quarter, and the first is drawn once more over
# it where it passes in front, so together they read as a chain.
link_mvg() { # left colour
  echo "  stroke '$blue_dark' stroke-width 34 roundrectangle $1,98 $(($1 + 120)),158 30,30"
  echo "  stroke '$2' stroke-width 22 roundrectangle $1,98 $(($1 + 120)),158 30,30"
}
link_svg() { # left colour
  echo "    <rect x=\"$1\" y=\"98\" width=\"120\" height=\"60\" rx=\"30\" ry=\"30\" stroke=\"$blue_dark\" stroke-width=\"34\"/>"
  echo "    <rect x=\"$1\" y=\"98\" width=\"120\" height=\"60\" rx=\"30\" ry=\"30\" stroke=\"$2\" stroke-width=\"22\"/>"
}
turned='translate 128,128 rotate -45 translate -128,-128'
base="stroke '$blue_dark' stroke-width 8 fill '$blue' roundrectangle 8,8 247,247 44,44
push graphic-context $turned fill none
$(link_mvg 30 white)
$(link_mvg 106 "$yellow")
pop graphic-context"
front="push graphic-context $turned fill none
$(link_mvg 30 white)
pop graphic-context"
over="push graphic-context $turned fill white stroke none rectangle -100,-100 356,128 pop graphic-context"
convert -size 256x256 xc:none -draw "$base" \
  \( -size 256x256 xc:none -draw "$front" \( -size 256x256 xc:none -draw "$over" \) -compose DstIn -composite \) \
  -compose Over -composite "$work/icon-256.png"
for size in 16 22 32 48 64 128 256; do
  convert "$work/icon-256.png" -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$out/pelvor-$size.png"
done

# The same drawing as a scalable picture; rotate(-45 128 128) is the turn above.
cat > "$out/pelvor.svg" <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>Кламбир</title>
  <rect x="8" y="8" width="239" height="239" rx="44" ry="44" fill="$blue" stroke="$blue_dark" stroke-width="8"/>
  <defs>
    <clipPath id="over"><rect x="-100" y="-100" width="456" height="228"/></clipPath>
  </defs>
  <g transform="rotate(-45 128 128)" fill="none">
$(link_svg 30 white)
$(link_svg 106 "$yellow")
    <g clip-path="url(#over)">
$(link_svg 30 white)
    </g>
  </g>
</svg>
SVG

# --- The picture: a tree of categories whose links run off in chains, the name and version. --
# A folder: a tab on the top left and a body, in yellow with a dark edge.
folder() { # x y width height
  local x=$1 y=$2 w=$3 h=$4
  echo "stroke '$yellow_dark' stroke-width 1 fill '$yellow'"
  echo "roundrectangle $x,$y $((x + w / 2)),$((y + 6)) 2,2"
  echo "roundrectangle $x,$((y + 3)) $((x + w)),$((y + h)) 2,2"
}
# A chain of `count` links going right from x, centred on y.
chain() { # x y count
  local x=$1 y=$2 n=$3 i
  echo "fill none stroke-width 2"
  for ((i = 0; i < n; i++)); do
    if ((i % 2)); then echo "stroke '$blue_light'"; else echo "stroke 'white'"; fi
    echo "roundrectangle $((x + i * 11)),$((y - 4)) $((x + i * 11 + 15)),$((y + 4)) 4,4"
  done
}
{
  echo "viewbox 0 0 150 170"
  # Trunk and branches of the tree.
  echo "stroke 'white' stroke-width 2 fill none"
  echo "line 22,30 22,100"
  for y in 46 73 100; do echo "line 22,$y 36,$y"; done
  echo "line 52,46 52,58 line 52,58 62,58"
  folder 10 8 30 22
  folder 36 38 28 16
  folder 62 51 20 13
  folder 36 65 28 16
  folder 36 92 28 16
  chain 86 58 4
  chain 68 73 6
  chain 68 100 5
  # A line under the tree, over the name.
  echo "stroke '$yellow' stroke-width 1 line 12,118 138,118"
} > "$work/picture.mvg"
convert -size 150x170 "gradient:$blue_dark-$blue" -draw "$(cat "$work/picture.mvg")" \
  -font DejaVu-Sans-Bold -pointsize 22 -fill white -stroke none -gravity north -annotate +0+124 'Кламбир' \
  -font DejaVu-Sans -pointsize 12 -fill "$yellow" -annotate +0+151 'v1.4' \
  -strip -quality 92 -sampling-factor 1x1 "$out/pelvor.jpg"
echo "Drew the picture and the icon in $out"
