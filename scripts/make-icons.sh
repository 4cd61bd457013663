#!/usr/bin/env bash
# Makes the category icons in data/ICONS/ from the public-domain Tango icon theme: 16 x 16,
# 24-bit Windows BMP (no alpha channel). Parts that are transparent in the source become pure
# magenta, RGB(255, 0, 255), and the bottom-left pixel always holds that colour (where the
# picture reaches that corner, its corner pixel gives way), so the program can draw either the
# bottom-left pixel's colour or magenta as transparent. Half-transparent edges are laid on white.
#
# Needs the Debian packages tango-icon-theme and imagemagick; the BMP files are kept in the
# repository, so building the program does not need either.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
tango=${TANGO_DIR:-/usr/share/icons/Tango/16x16}
out=$here/data/ICONS

# Icon file name, then the Tango picture it is made from.
icons=(
  FOLDER       places/folder.png
  DOCUMENT     mimetypes/x-office-document.png
  TEXT         mimetypes/text-x-generic.png
  SPREADSHEET  mimetypes/x-office-spreadsheet.png
  MUSIC        mimetypes/audio-x-generic.png
  PICTURES     mimetypes/image-x-generic.png
  VIDEO        mimetypes/video-x-generic.png
  WEB          apps/internet-web-browser.png
  INTERNET     categories/applications-internet.png
  MAIL         apps/internet-mail.png
  FTP          places/gnome-fs-ftp.png
  WORK         categories/applications-office.png
  HOME         places/user-home.png
  FAVOURITES   emblems/emblem-favorite.png
  BOOKMARK     actions/stock_add-bookmark.png
  NEWS         apps/internet-news-reader.png
  GAMES        categories/applications-games.png
  SHOPPING     mimetypes/package-x-generic.png
  TRAVEL       status/weather-few-clouds.png
  EDUCATION    mimetypes/x-office-presentation.png
  SOFTWARE     mimetypes/application-x-executable.png
  DOWNLOAD     actions/go-bottom.png
  CALENDAR     mimetypes/x-office-calendar.png
  CONTACTS     mimetypes/x-office-address-book.png
  CHAT         apps/internet-group-chat.png
  SEARCH       actions/system-search.png
  COMPUTER     devices/computer.png
  NETWORK      places/network-server.png
  PROGRAMMING  categories/applications-development.png
  GRAPHICS     categories/applications-graphics.png
  MULTIMEDIA   categories/applications-multimedia.png
  SYSTEM       categories/applications-system.png
  HELP         apps/help-browser.png
  IMPORTANT    emblems/emblem-important.png
  SECURITY     actions/system-lock-screen.png
  TRASH        places/user-trash.png
  PHOTO        devices/camera-photo.png
  PRINTER      devices/printer.png
  DESKTOP      places/user-desktop.png
)

command -v convert >/dev/null || { echo "make-icons.sh: ImageMagick's convert is missing" >&2; exit 1; }
[ -d "$tango" ] || { echo "make-icons.sh: no Tango icons in $tango (package tango-icon-theme)" >&2; exit 1; }
mkdir -p "$out"

for ((i = 0; i < ${#icons[@]}; i += 2)); do
  name=${icons[i]}
  source=$tango/${icons[i + 1]}
  # Colour: the picture on white. Shape: opaque where the source is at least half opaque.
  # The transparent rest becomes magenta; BMP3 with TrueColor is the plain 24-bit format.
  convert "$source" -resize '16x16!' \
    \( -clone 0 -background white -alpha remove -alpha off \) \
    \( -clone 0 -alpha extract -threshold 50% \) \
    -delete 0 -alpha off -compose CopyOpacity -composite \
    -background '#FF00FF' -alpha remove -alpha off \
    -fill '#FF00FF' -draw 'point 0,15' -type TrueColor "BMP3:$out/$name.BMP"
done
echo "Made $((${#icons[@]} / 2)) icons in $out"
