#!/usr/bin/env bash
# Copies the photographs listed in outside/core/tests/data/photographs.txt
# (wallpapers of lomiri-wallpapers, plasma-workspace-wallpapers and
# mate-backgrounds, sample pictures of opencv-doc and python-matplotlib-data,
# python3-skimage's samples) into a cache folder, for the quality tests on
# photographs beyond skimage's five.
#   scripts/fetch-wider-photos.sh [cache folder]   (default: build/test-photos)
# Prints the folder that holds the photographs. A package installed on the
# machine (scripts/setup.sh installs the wallpapers) is read where it is;
# one that is not is downloaded with apt-get and unpacked. Safe to run from
# several processes at once; does nothing when the photographs of the
# current list are already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-"$here/build/test-photos"}
list="$here/outside/core/tests/data/photographs.txt"
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
photos="$cache/wider"

exec 9>"$cache/.lock-wider"
flock 9

if [ -f "$photos/.complete" ] && cmp -s "$list" "$photos/.complete"; then
  echo "$photos"
  exit 0
fi

work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$photos.new"
mkdir -p "$photos.new"

skimage=""
# The root that holds a package's files: / when installed, else its unpacked copy.
root_of() {
  local package=$1
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo /
    return
  fi
  if [ ! -d "$work/x-$package" ]; then
    (
      cd "$work"
      timeout 120 apt-get download "$package" >/dev/null 2>&1 || {
        # The package lists may be missing on a fresh machine.
        if [ "$(id -u)" -eq 0 ]; then timeout 120 apt-get update >/dev/null 2>&1 || true; fi
        timeout 120 apt-get download "$package" >/dev/null
      }
      deb=$(ls "$package"_*.deb | head -n 1)
      dpkg-deb -x "$deb" "x-$package"
      rm -f "$deb"
    ) >&2
  fi
  echo "$work/x-$package"
}

while read -r set name package path rest; do
  case "$set" in ''|'#'*) continue ;; esac
  if [ -z "$path" ] || [ -n "$rest" ] || [ "${name#*/}" != "$name" ]; then
    echo "bad line in $list: $set $name $package $path $rest" >&2
    exit 1
  fi
  if [ "$package" = python3-skimage ]; then
    # skimage's samples come from the same fetch as the other quality tests.
    [ -n "$skimage" ] || skimage=$("$here/scripts/fetch-test-photos.sh" "$cache")
    source_file="$skimage/${path##*/}"
  else
    source_file="$(root_of "$package")/$path"
  fi
  if [ ! -f "$source_file" ]; then
    echo "$package holds no $path" >&2
    exit 1
  fi
  cp "$source_file" "$photos.new/$name"
done <"$list"
cp "$list" "$photos.new/.complete"
rm -rf "$photos"
mv "$photos.new" "$photos"
echo "$photos"
