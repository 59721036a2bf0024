#!/usr/bin/env bash
# Installs the Debian packages that QZ1 needs when they are missing.
# Usage: scripts/deps.sh [build|run|test|bench|fuzz|check]...
set -euo pipefail

# libqt6svg6: Qt's SVG image and icon plugins, which draw the program's icon.
pkgs=(build-essential cmake pkg-config libgtest-dev libgmock-dev qt6-base-dev libgl1-mesa-dev libhypre-dev
      fonts-ipafont-gothic qt6-translations-l10n libqt6svg6)
for what in "$@"; do
  case "$what" in
    run) pkgs+=(xauth xvfb) ;;
    # The install test checks the desktop entry (desktop-file-utils), the
    # file types (libxml2-utils, shared-mime-info) and the manual pages
    # (groff-base) with them.
    test) pkgs+=(xvfb libeigen3-dev desktop-file-utils libxml2-utils shared-mime-info groff-base) ;;
    bench) pkgs+=(libbenchmark-dev libeigen3-dev libsuitesparse-dev) ;;
    fuzz) pkgs+=(clang libclang-rt-14-dev libeigen3-dev) ;;
    # The checks of CI: the formatting and the complexity budget.
    check) pkgs+=(clang-format clang-tidy) ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
