#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing, and says which.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libsdl2-dev libx11-dev libimgui-dev libstb-dev libfontconfig-dev libfreetype-dev libenet-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libgtest-dev libbenchmark-dev clang
  fonts-ipafont-gothic ffmpeg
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
# Another package manager (a fresh machine's automatic upgrades, another set-up) may hold
# dpkg's lock: apt waits for it rather than failing at once.
lock_wait_seconds=300
apt_options=(-o "DPkg::Lock::Timeout=$lock_wait_seconds")

# Whether some process holds a POSIX lock on the file, as apt and dpkg take theirs.
lock_held() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -q ":$inode " /proc/locks 2>/dev/null
}

say_if_waiting() {
  local lock
  for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock; do
    if lock_held "$lock"; then
      echo "Another package manager holds $lock; waiting for it (up to $((lock_wait_seconds / 60)) minutes)..."
      return
    fi
  done
}

say_if_waiting
"${sudo[@]}" apt-get "${apt_options[@]}" update -qq ||
  echo "apt-get update failed; trying the install with the current lists." >&2
say_if_waiting
"${sudo[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
