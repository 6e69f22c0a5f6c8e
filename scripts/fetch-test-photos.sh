#!/usr/bin/env bash
# Fetches the photographs that Debian's python3-skimage package ships
# (skimage/data) into a cache folder, for the quality tests.
#   scripts/fetch-test-photos.sh [cache folder]   (default: build/test-photos)
#   scripts/fetch-test-photos.sh --wallpapers [cache folder]
# Prints the folder that holds the photographs. Safe to run from several
# processes at once; does nothing when the photographs are already there.
# With --wallpapers it fetches the packages whose photographs the scene
# classifier is fitted and checked on (outside/aiengine/models/manifest.txt
# and manifest-people.txt),
# each unpacked into a folder of its name, and prints the folder that holds
# them. gcompris-qt-data keeps its photographs in Qt resource files: the
# packs the manifest names are unpacked next to them
# (usr/share/gcompris-qt/rcc/<pack>/...).
set -euo pipefail

wallpapers=0
if [ "${1:-}" = "--wallpapers" ]; then
  wallpapers=1
  shift
fi

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-"$here/build/test-photos"}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
photos="$cache/skimage-data"

exec 9>"$cache/.lock"
flock 9

if [ "$wallpapers" -eq 1 ]; then
  folder="$cache/wallpapers"
  for pkg in mate-backgrounds lomiri-wallpapers-16.04 plasma-workspace-wallpapers lomiri-wallpapers-20.04 \
    ukui-wallpapers opencv-doc python3-skimage python-matplotlib-data gcompris-qt-data tuxpaint-stamps-default \
    palapeli-data python3-sklearn imagemagick-6-doc lxqt-themes gtkmorph-example labelme-examples kphotoalbum \
    libdlib19.1; do
    [ -d "$folder/$pkg" ] && continue
    work=$(mktemp -d "$cache/fetch.XXXXXX")
    (
      cd "$work"
      apt-get download "$pkg" >/dev/null 2>&1 || {
        if [ "$(id -u)" -eq 0 ]; then apt-get update >/dev/null 2>&1 || true; fi
        apt-get download "$pkg" >/dev/null
      }
      dpkg-deb -x "$(ls ./*.deb | head -n 1)" extracted
    )
    mkdir -p "$folder"
    rm -rf "$folder/$pkg.new"
    mv "$work/extracted" "$folder/$pkg.new"
    mv "$folder/$pkg.new" "$folder/$pkg"
    rm -rf "$work"
  done
  # The resource packs, each unpacked once (a cache from before a pack was
  # named gets it too).
  rcc="$folder/gcompris-qt-data/usr/share/gcompris-qt/rcc"
  for pack in erase lang categorization explore_world_animals explore_farm_animals explore_monuments \
    explore_world_music louis-braille; do
    [ -d "$rcc/$pack" ] && continue
    rm -rf "$rcc/$pack.new"
    python3 "$here/scripts/rcc-extract.py" "$rcc/$pack.rcc" "$rcc/$pack.new"
    mv "$rcc/$pack.new" "$rcc/$pack"
  done
  echo "$folder"
  exit 0
fi

if [ -f "$photos/astronaut.png" ]; then
  echo "$photos"
  exit 0
fi

work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  apt-get download python3-skimage >/dev/null 2>&1 || {
    # The package lists may be missing on a fresh machine.
    if [ "$(id -u)" -eq 0 ]; then apt-get update >/dev/null 2>&1 || true; fi
    apt-get download python3-skimage >/dev/null
  }
  deb=$(ls python3-skimage_*.deb | head -n 1)
  dpkg-deb -x "$deb" extracted
)
data=$(find "$work/extracted" -type d -path '*/skimage/data' | head -n 1)
if [ -z "$data" ] || [ ! -f "$data/astronaut.png" ]; then
  echo "python3-skimage holds no skimage/data photographs" >&2
  exit 1
fi
rm -rf "$photos.new"
mkdir -p "$photos.new"
cp "$data"/*.png "$data"/*.jpg "$photos.new"/
mv "$photos.new" "$photos"
echo "$photos"
