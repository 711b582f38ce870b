#!/usr/bin/env bash
# Installs every Debian package Pagora needs to build, run and test.
# Idempotent: does nothing when all packages are present.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt and coroutines
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-svg-dev qt6-qpa-plugins
  libgl-dev libxkbcommon-dev qcoro-qt6-dev
  # PDF (MuPDF is a static library with its own dependencies)
  libmupdf-dev libharfbuzz-dev libfreetype-dev libjbig2dec0-dev libopenjp2-7-dev
  libgumbo-dev libmujs-dev libjpeg-dev zlib1g-dev
  # images
  libheif-dev
  # OCR
  libtesseract-dev libleptonica-dev tesseract-ocr
  tesseract-ocr-deu tesseract-ocr-eng tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-ita
  # spell checking
  libhunspell-dev hunspell-de-de hunspell-en-us hunspell-fr hunspell-es hunspell-it
  # keychain
  libsecret-1-dev gnome-keyring dbus dbus-x11
  # document builders
  python3 python3-docx python3-odf python3-lxml
  # fonts
  fonts-manrope fonts-jetbrains-mono fonts-dejavu-core fonts-material-design-icons-iconfont
  # handing documents to the desktop's mail composer
  xdg-utils
  # colour emoji: the tip jar shows its tips as emoji
  fonts-noto-color-emoji
  # test tools: a real consumer of the documents, an X server, benchmarks
  libreoffice-writer-nogui poppler-utils xvfb xauth libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
