#!/usr/bin/env bash
# Installs every Debian 12 package the project builds and tests with, then
# configures and builds into build/. Safe to run again.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

packages=(
  build-essential cmake pkg-config ninja-build python3 openssl
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5opengl5-dev
  qttools5-dev qttools5-dev-tools
  libraw-dev libjpeg62-turbo-dev libturbojpeg0-dev libjpeg-turbo-progs libpng-dev libtiff-dev
  liblcms2-dev libexiv2-dev libyuv-dev
  libsqlite3-dev libjsoncpp-dev libxxhash-dev libcurl4-openssl-dev libcurlpp-dev
  libopencv-dev opencv-data zlib1g-dev
  libdlib-dev libdlib-data libdlib19.1
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libglu1-mesa-dev xvfb xauth fonts-dejavu-core fonts-wqy-microhei
  locales qttranslations5-l10n dbus libxcb1-dev xdotool imagemagick
  clang libclang-rt-14-dev llvm
  python3-numpy lomiri-wallpapers ukui-wallpapers plasma-workspace-wallpapers mate-backgrounds
  opencv-doc python-matplotlib-data
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
fi

# The test that lookup table files are read independently of the process
# locale switches to German.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
