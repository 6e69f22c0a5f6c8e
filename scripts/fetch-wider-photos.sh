#!/usr/bin/env bash
# Fetches the photographs of a few more Debian packages (the nature
# wallpapers of mate-backgrounds, matplotlib's sample portrait) into a
# cache folder, for the quality tests on photographs beyond skimage's.
#   scripts/fetch-wider-photos.sh [cache folder]   (default: build/test-photos)
# Prints the folder that holds the photographs. Safe to run from several
# processes at once; does nothing when the photographs are already there.
# About 50 MB are downloaded; each download gives up after two minutes.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-"$here/build/test-photos"}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
photos="$cache/wider"

# package, folder inside it, photographs
sources=(
  "mate-backgrounds|usr/share/backgrounds/mate/nature|Aqua.jpg Blinds.jpg Dune.jpg FreshFlower.jpg Garden.jpg GreenMeadow.jpg LadyBird.jpg RainDrops.jpg Storm.jpg TwoWings.jpg Wood.jpg YellowFlower.jpg"
  "python-matplotlib-data|usr/share/matplotlib/mpl-data/sample_data|grace_hopper.jpg"
)

exec 9>"$cache/.lock-wider"
flock 9

if [ -f "$photos/.complete" ]; then
  echo "$photos"
  exit 0
fi

work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$photos.new"
mkdir -p "$photos.new"
for entry in "${sources[@]}"; do
  IFS='|' read -r package folder names <<<"$entry"
  (
    cd "$work"
    timeout 120 apt-get download "$package" >/dev/null 2>&1 || {
      # The package lists may be missing on a fresh machine.
      if [ "$(id -u)" -eq 0 ]; then timeout 120 apt-get update >/dev/null 2>&1 || true; fi
      timeout 120 apt-get download "$package" >/dev/null
    }
    deb=$(ls "$package"_*.deb | head -n 1)
    mkdir -p "x-$package"
    dpkg-deb -x "$deb" "x-$package"
    rm -f "$deb"
  )
  for name in $names; do
    if [ ! -f "$work/x-$package/$folder/$name" ]; then
      echo "$package holds no $folder/$name" >&2
      exit 1
    fi
    cp "$work/x-$package/$folder/$name" "$photos.new/"
  done
  rm -rf "$work/x-$package"
done
touch "$photos.new/.complete"
rm -rf "$photos"
mv "$photos.new" "$photos"
echo "$photos"
