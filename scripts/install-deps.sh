#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the program.
# Idempotent: returns at once when every package is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libcrypto++-dev libsodium-dev libwxgtk3.2-dev wx3.2-i18n
  libgtest-dev libgmock-dev nlohmann-json3-dev libxxhash-dev
  libx11-dev xvfb xauth xdotool x11-utils
  shared-mime-info libglib2.0-bin clang-format
  clang libclang-rt-14-dev  # the fuzz build: clang++ and its libFuzzer and sanitizer runtimes
  # the media test: file systems on loop devices, FUSE mounts, access control lists
  exfatprogs exfat-fuse ntfs-3g btrfs-progs xfsprogs dosfstools acl attr util-linux
  # the system's reasons in each language: localedef and the C library's translations
  locales libc-l10n
  # the desktop files, the software-centre metadata, the Debian package and shell completion
  desktop-file-utils appstream lintian dpkg-dev fakeroot file bash-completion zsh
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
