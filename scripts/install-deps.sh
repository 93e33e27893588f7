#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# One list for both README commands and for CI. With --list it only prints the list.
# Only real package names belong here (not names another package provides): the check
# below asks dpkg for each name, and a provided name is never "installed".
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libgl-dev
  # Qt's own dialogs and buttons in Chinese (qtbase_zh_CN.qm)
  qt6-translations-l10n
  # codecs
  libjpeg62-turbo-dev libpng-dev zlib1g-dev
  # X11 / xcb
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-shape0-dev
  libxcb-ewmh-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-xtest0-dev libxcb-randr0-dev
  libxcb-image0-dev libxcb-util-dev libxcb-damage0-dev libxcb-xinput-dev
  # network, scanning, secrets
  libcurl4-openssl-dev libsane-dev libsane1 sane-utils libsecret-1-dev libsecret-tools libssl-dev
  dbus dbus-x11 gnome-keyring
  # tests
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-xserver-utils x11-utils openbox trayer xdotool xdg-utils xterm xfonts-base xclip
  # windows of other toolkits for the scrolling capture: Tk, GTK 3 (through Python), Motif
  # (nedit), Xaw (xmore)
  tk python3-gi gir1.2-gtk-3.0 nedit x11-apps
  fonts-wqy-zenhei
  imagemagick libtiff-tools giflib-tools gifsicle libjpeg-turbo-progs libimage-exiftool-perl
  cups cups-client printer-driver-cups-pdf
  poppler-utils qpdf python3-pyftpdlib python3-openssl libvips-tools pngcheck img2pdf netpbm
  # the Office suite that Word and PowerPoint output opens (optional for users, its tests need it)
  libreoffice-writer libreoffice-impress
  # capture benchmark references (flameshot and ksnip: the hot-key overlay's peers)
  scrot maim flameshot ksnip
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  # Two builds starting at once must not race for the package manager.
  exec 7>"${TMPDIR:-/tmp}/blc-install-deps.lock"
  flock 7
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another package manager run (an unattended upgrade) may hold dpkg's lock: wait for it.
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
