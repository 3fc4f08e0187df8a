#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing, and says which.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libsdl2-dev libimgui-dev libstb-dev libfontconfig-dev libfreetype-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libgtest-dev libbenchmark-dev clang
  fonts-ipafont-gothic
  xvfb xauth xdotool x11-utils
  dpkg-dev fakeroot file binutils groff-base desktop-file-utils appstream lintian
  libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Cannot install ${missing[*]}: not root and sudo is not available." >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || echo "apt-get update failed; trying the install with the current lists." >&2
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
