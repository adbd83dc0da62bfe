# Sourced by the CI scripts: installs missing Debian packages.

# install_missing PACKAGE...: apt-get installs the packages given, if any.
install_missing() {
  [ $# -gt 0 ] || return 0
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}

# clang_links SOURCE FLAG...: whether clang++ compiles and links SOURCE
# (a program's text) with the flags given.
clang_links() {
  local source=$1 dir rc
  shift
  command -v clang++ >/dev/null || return 1
  dir=$(mktemp -d)
  printf '%s\n' "$source" > "$dir/probe.cpp"
  clang++ "$@" "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1
  rc=$?
  rm -rf "$dir"
  return $rc
}
