#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# What configuring and building need (the test suite's GoogleTest and
# python3 included, as a build configures it); with --build only these, as
# scripts/sample.sh asks. Beyond them for the tests: clang and its runtime
# (libFuzzer, sanitizers) build the fuzz targets; groff and man check the
# manual pages; lintian and devscripts check the Debian package, systemd's
# systemd-analyze its example units and their sandbox; chromium and a font
# with the box glyphs render veldshow's web page in its browser test. Further
# arguments are more packages.
packages=(cmake g++ make libgtest-dev libgmock-dev libncurses-dev python3)
if [ "${1:-}" = --build ]; then
  shift
else
  packages+=(tmux clang libclang-rt-14-dev groff-base man-db lintian devscripts systemd chromium fonts-dejavu-core)
fi
missing=()
for package in "${packages[@]}" "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  # Another install running at the same time (a second checkout's tests, an
  # unattended upgrade) holds the package lock: wait for it, do not fail.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${wait_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"
fi
