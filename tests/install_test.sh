#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs
# from there; with "package", builds the Debian package and checks its listing.
#   install_test.sh BUILD_DIR install|package
set -euo pipefail
build=$1
mode=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" = install ]; then
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for file in bin/veldorin bin/veldconf bin/veldshow share/doc/veldorin/README.md \
              share/man/man1/veldorin.1 share/man/man1/veldconf.1 share/man/man1/veldshow.1; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
  done

  # The installed generator without arguments shows its help screen.
  mkdir "$work/run"
  status=0
  output=$(cd "$work/run" && EZY="$work/run" "$prefix/bin/veldorin") || status=$?
  [ "$status" -eq 0 ] || fail "veldorin without arguments ended with $status"
  grep -qx "Command line: VELDORIN Config file number" <<<"$output" || fail "no help screen: $output"

  # The installed preview tool shows a colour code as the terminal's colour.
  printf '\x0bb0fHi\r\n' >"$work/run/FILE001.ASC"
  shown=$("$prefix/bin/veldshow" --color=always "$work/run/file001.asc" | od -An -c | tr -s ' \n' ' ')
  [ "$shown" = " 033 [ 0 ; 9 7 ; 4 0 m H i 033 [ 0 m \n " ] || fail "veldshow showed:$shown"

  # man finds each page by name under the prefix and renders it without a warning.
  for page in veldorin veldconf veldshow; do
    errors=$(MANPAGER=cat MANWIDTH=80 man --warnings -M "$prefix/share/man" "$page" 2>&1 >"$work/$page.txt") ||
      fail "man $page failed: $errors"
    [ -z "$errors" ] || fail "man $page warned: $errors"
    grep -q "^NAME" "$work/$page.txt" || fail "man $page rendered no NAME section"
    errors=$(MANPAGER=cat man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
    [ -z "$errors" ] || fail "man -l $page.1 warned: $errors"
    errors=$(groff -ww -man -Tutf8 "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
    [ -z "$errors" ] || fail "groff warned on $page.1: $errors"
  done
  grep -q "Runtime error NNN at operation file." "$work/veldorin.txt" || fail "veldorin(1) lacks the run-time error line"
  exit 0
fi

if [ "$mode" = package ]; then
  command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not available"; exit 77; }
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null 2>&1 || fail "cpack -G DEB failed"
  deb=$(ls "$work"/veldorin_*.deb)
  listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  for file in ./usr/bin/veldorin ./usr/bin/veldconf ./usr/bin/veldshow \
              ./usr/share/man/man1/veldorin.1 ./usr/share/man/man1/veldconf.1 ./usr/share/man/man1/veldshow.1 \
              ./usr/share/doc/veldorin/README.md; do
    grep -qx -- "$file" <<<"$listing" || fail "$file is not in the package: $listing"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = veldorin ] || fail "wrong package name"
  grep -q "libc6" <<<"$(dpkg-deb -f "$deb" Depends)" || fail "no dependency on libc6"
  for field in Maintainer Section Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
  done
  exit 0
fi

fail "unknown mode $mode"
