# Sourced by the CI scripts: collects the Debian packages that are missing
# and installs them.
#
#   . .ci/install.sh
#   need_build_tools                      cmake, ninja, g++
#   need clang-tidy clang-tidy            a command and the package giving it
#   need_clang                            clang with its sanitizer runtimes
#   need_file /usr/include/gtest/gtest.h libgtest-dev
#   install_needed                        apt-get installs what was collected

needed_packages=()

# need COMMAND PACKAGE: PACKAGE is installed when COMMAND is missing.
need() {
  command -v "$1" >/dev/null || needed_packages+=("$2")
}

# need_file FILE PACKAGE: PACKAGE is installed when FILE is missing.
need_file() {
  [ -e "$1" ] || needed_packages+=("$2")
}

# need_build_tools: what every build of the project needs.
need_build_tools() {
  need cmake cmake
  need ninja ninja-build
  need g++ g++
}

# install_needed: apt-get installs the packages collected, if any.
install_needed() {
  [ ${#needed_packages[@]} -gt 0 ] || return 0
  apt-get update -qq
  # Waits for a package manager that another process is running.
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${needed_packages[@]}"
  needed_packages=()
}

# need_clang: clang and its sanitizer and libFuzzer runtimes (one package,
# missing when clang++ cannot link an instrumented program).
need_clang() {
  need clang++ clang
  local dir
  dir=$(mktemp -d)
  printf 'int main() { return 0; }\n' > "$dir/probe.cpp"
  command -v clang++ >/dev/null &&
    clang++ -fsanitize=address,undefined "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1 ||
    needed_packages+=(libclang-rt-14-dev)
  rm -rf "$dir"
}
