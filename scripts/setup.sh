#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent: returns at once when everything is present.
set -euo pipefail

packages=(
  g++ clang-14 lld cmake ninja-build make pkg-config clang-format
  libgtest-dev libgmock-dev
  libtinyxml2-dev libboost-dev libxerces-c-dev
  angelscript-dev libangelscript-addon2.35.1 libutfcpp-dev libxml2-utils
  libsamplerate0-dev libeigen3-dev
  libantlr3c-dev antlr3 default-jre-headless
  sox espeak-ng
  # The benchmarks' own LV2 host, which runs the LV2 vocoders when they are installed.
  liblilv-dev
  libcpp-httplib-dev libssl-dev pkg-config openssl
  juce-modules-source-data
  libcairo2-dev libfontconfig-dev libfreetype-dev libpng-dev fonts-dejavu-core
  libx11-dev libxcursor-dev libxext-dev libxtst-dev libxfixes-dev
  # OpenGL views over GLX; Mesa's software renderer draws them in the tests.
  libgl-dev libglu1-mesa-dev libglew-dev libgl1-mesa-dri mesa-utils
  qtbase5-dev
  xvfb xauth xdotool x11-utils imagemagick librsvg2-bin xclip
  libxml2-utils
  locales
  python3
  # A GTK window plays another program's drag source and drop target in the drag tests.
  python3-gi gir1.2-gtk-3.0
  # A real host for the tests: its VST3 scanner runs on the built bundle (about 30 s to install).
  ardour
  # VST2 plug-ins that the hosting tests load.
  lsp-plugins-vst dragonfly-reverb-vst dpf-plugins-vst zynaddsubfx-vst amsynth
)

# --lv2-vocoders adds Debian's LV2 vocoders, which the benchmarks then run beside ours; nothing
# else needs them.
if [ "${1:-}" = "--lv2-vocoders" ]; then
  packages+=(calf-plugins mda-lv2 lv2vocoder)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale tests need a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
