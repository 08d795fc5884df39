#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Shared by ./run and ./test; does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-multimedia-dev libqt6svg6 qt6-translations-l10n
  qt6-tools-dev qt6-tools-dev-tools qt6-documentation-tools libqt6help6 libqt6sql6-sqlite
  xvfb xauth
  libjpeg62-turbo-dev libturbojpeg0-dev libheif-dev libjpeg-turbo-progs libzip-dev libcurl4-openssl-dev libsodium-dev minisign libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  python3 python3-xlrd zip unzip
  poppler-utils p7zip-full libarchive-tools libvips-tools
  libimage-exiftool-perl libglib2.0-bin # independent readers of Exif data and file URIs in the imaging tests
  libreoffice-calc-nogui libreoffice-writer-nogui
  fonts-dejavu-core
  file desktop-file-utils appstream lintian
  adwaita-icon-theme # the pictures of menus, tool bar and list where no desktop sets an icon theme
  xdg-utils # xdg-open: "Vorschau" and "Protokolle anzeigen" open files in the desktop's programs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
