#!/usr/bin/env bash
# CI for the 32-bit Windows build: installs the MinGW-w64 cross compiler
# and Wine when they are missing, then checks that the Windows program
# converts exactly as the Linux one does (scripts/windows-compare.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
need_build_tools
need python3 python3
need i686-w64-mingw32-g++-win32 g++-mingw-w64-i686
if ! { command -v wine >/dev/null && dpkg -s wine32:i386 >/dev/null 2>&1; }; then
  dpkg --add-architecture i386
  needed_packages+=(wine wine32:i386)
fi
install_needed

scripts/windows-compare.sh "$@"
