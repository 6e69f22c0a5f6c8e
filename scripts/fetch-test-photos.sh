#!/usr/bin/env bash
# Fetches the photographs that Debian's python3-skimage package ships
# (skimage/data) into a cache folder, for the quality tests.
#   scripts/fetch-test-photos.sh [cache folder]   (default: build/test-photos)
# Prints the folder that holds the photographs. Safe to run from several
# processes at once; does nothing when the photographs are already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-"$here/build/test-photos"}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
photos="$cache/skimage-data"

exec 9>"$cache/.lock"
flock 9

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
