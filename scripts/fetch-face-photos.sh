#!/usr/bin/env bash
# Copies photographs with faces from Debian packages into a cache folder,
# for the face detection tests: the example faces of libdlib19.1 (with
# dlib's face boxes in testing.xml and training.xml), opencv-doc's
# messi5.jpg, python-matplotlib-data's grace_hopper.jpg and skimage's
# astronaut (through scripts/fetch-test-photos.sh).
#   scripts/fetch-face-photos.sh [cache folder]   (default: build/test-photos)
# Prints the folder that holds the photographs. A package installed on the
# machine is read where it is; one that is not is downloaded with apt-get
# and unpacked. Safe to run from several processes at once.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-"$here/build/test-photos"}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
photos="$cache/faces"

exec 9>"$cache/.lock-faces"
flock 9

if [ -f "$photos/.complete" ]; then
  echo "$photos"
  exit 0
fi

work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

root_of() {
  local package=$1
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo /
    return
  fi
  (
    cd "$work"
    timeout 120 apt-get download "$package" >/dev/null 2>&1 || {
      if [ "$(id -u)" -eq 0 ]; then timeout 120 apt-get update >/dev/null 2>&1 || true; fi
      timeout 120 apt-get download "$package" >/dev/null
    }
    deb=$(ls "$package"_*.deb | head -n 1)
    dpkg-deb -x "$deb" "x-$package"
    rm -f "$deb"
  ) >&2
  echo "$work/x-$package"
}

skimage=$("$here/scripts/fetch-test-photos.sh" "$cache")
rm -rf "$photos.new"
mkdir -p "$photos.new"
cp "$skimage/astronaut.png" "$photos.new/"
cp "$(root_of python-matplotlib-data)/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg" "$photos.new/"
cp "$(root_of opencv-doc)/usr/share/doc/opencv-doc/examples/data/messi5.jpg" "$photos.new/"
dlib=$(root_of libdlib19.1)/usr/share/doc/libdlib19.1/examples/faces
cp "$dlib"/*.jpg "$dlib/testing.xml" "$dlib/training.xml" "$photos.new/"
touch "$photos.new/.complete"
rm -rf "$photos"
mv "$photos.new" "$photos"
echo "$photos"
