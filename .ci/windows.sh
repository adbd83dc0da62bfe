#!/usr/bin/env bash
# CI for the 32-bit Windows build: installs the MinGW-w64 cross compiler
# and Wine when they are missing, then checks that the Windows program
# converts exactly as the Linux one does.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
command -v i686-w64-mingw32-g++-win32 >/dev/null || need+=(g++-mingw-w64-i686)
wine_missing=0
{ command -v wine >/dev/null && dpkg -s wine32:i386 >/dev/null 2>&1; } || wine_missing=1
if [ ${#need[@]} -gt 0 ] || [ "$wine_missing" = 1 ]; then
  if [ "$wine_missing" = 1 ]; then
    dpkg --add-architecture i386
    need+=(wine wine32:i386)
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

scripts/windows-compare.sh "$@"
