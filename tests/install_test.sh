#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs
# from there; with "package", builds the Debian package and checks its
# contents, its compressed files, lintian's verdict on it and its example
# systemd units. A "hardened" build must also give no hardening tag.
#   install_test.sh BUILD_DIR install
#   install_test.sh BUILD_DIR package hardened|instrumented
set -euo pipefail
build=$1
mode=$2
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" = install ]; then
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for file in bin/veldorin bin/veldconf bin/veldshow share/doc/veldorin/README.md \
              share/doc/veldorin/copyright share/doc/veldorin/changelog.gz \
              share/doc/veldorin/examples/veldorin.service share/doc/veldorin/examples/veldorin.timer \
              share/doc/veldorin/examples/veldorin.service.d/bbs.conf \
              share/man/man1/veldorin.1.gz share/man/man1/veldconf.1.gz share/man/man1/veldshow.1.gz; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
  done
  # The lintian overrides belong to the package alone.
  [ ! -e "$prefix/share/lintian" ] || fail "share/lintian was installed under the prefix"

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
    errors=$(MANPAGER=cat man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$errors" ] || fail "man -l $page.1.gz warned: $errors"
    errors=$(gzip -dc "$prefix/share/man/man1/$page.1.gz" | groff -ww -man -Tutf8 2>&1 >/dev/null)
    [ -z "$errors" ] || fail "groff warned on $page.1: $errors"
  done
  grep -q "Runtime error NNN at operation file." "$work/veldorin.txt" || fail "veldorin(1) lacks the run-time error line"
  exit 0
fi

# check_gzip FILE SOURCE: FILE is SOURCE compressed as gzip -9n does it: no
# file name and no time stamp in the header, the best compression marked.
check_gzip() {
  local header
  header=$(od -An -tu1 -N10 "$1" | tr -s ' ' | sed 's/^ //')
  [ "$header" = "31 139 8 0 0 0 0 0 2 3" ] || fail "${1#"$work"/} is not compressed as gzip -9n: header $header"
  gzip -dc "$1" | cmp -s - "$2" || fail "${1#"$work"/} does not hold ${2#"$source"/}"
}

if [ "$mode" = package ]; then
  hardening=${3:?hardened or instrumented}
  command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not available"; exit 77; }
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed: $(cat "$work/cpack.log")"
  deb=$(ls "$work"/veldorin_*.deb)
  listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  doc=usr/share/doc/veldorin
  for file in ./usr/bin/veldorin ./usr/bin/veldconf ./usr/bin/veldshow \
              ./usr/share/man/man1/veldorin.1.gz ./usr/share/man/man1/veldconf.1.gz ./usr/share/man/man1/veldshow.1.gz \
              ./$doc/README.md ./$doc/copyright ./$doc/changelog.gz ./$doc/examples/veldorin.service ./$doc/examples/veldorin.timer \
              ./$doc/examples/veldorin.service.d/bbs.conf \
              ./usr/share/lintian/overrides/veldorin; do
    grep -qx -- "$file" <<<"$listing" || fail "$file is not in the package: $listing"
  done
  ! grep -q '/man1/.*\.1$' <<<"$listing" || fail "an uncompressed manual page is in the package: $listing"
  version=$(dpkg-deb -f "$deb" Version)
  [ "$(dpkg-deb -f "$deb" Package)" = veldorin ] || fail "wrong package name"
  grep -q "libc6" <<<"$(dpkg-deb -f "$deb" Depends)" || fail "no dependency on libc6"
  for field in Maintainer Section Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
  done

  root=$work/root
  dpkg-deb -x "$deb" "$root"
  for page in veldorin veldconf veldshow; do
    check_gzip "$root/usr/share/man/man1/$page.1.gz" "$source/man/$page.1"
  done
  check_gzip "$root/$doc/changelog.gz" "$source/packaging/changelog"
  # The changelog's latest entry is the packaged version.
  entry=$(gzip -dc "$root/$doc/changelog.gz" | head -n 1)
  [ "$entry" = "veldorin ($version) unstable; urgency=medium" ] || fail "the changelog begins with: $entry"

  # The copyright file is machine-readable and carries LICENSE's terms and holder.
  copyright=$root/$doc/copyright
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
  holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
  grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name \"$holder\""
  terms=$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
  [ "$terms" = "$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")" ] ||
    fail "the copyright file's licence text differs from LICENSE"

  # The example units, installed as an operator would, with the packaged program.
  if command -v systemd-analyze >/dev/null && [ -d /usr/lib/systemd/system ]; then
    mkdir -p "$root/etc/systemd/system/veldorin.service.d" "$root/usr/lib/systemd"
    cp -a /usr/lib/systemd/system "$root/usr/lib/systemd/"
    cp "$root/$doc/examples/veldorin.service" "$root/$doc/examples/veldorin.timer" "$root/etc/systemd/system/"
    cp "$root/$doc/examples/veldorin.service.d/bbs.conf" "$root/etc/systemd/system/veldorin.service.d/"
    verdict=$(systemd-analyze verify --man=no --root="$root" veldorin.service veldorin.timer 2>&1) ||
      fail "systemd-analyze verify failed: $verdict"
    [ -z "$verdict" ] || fail "systemd-analyze verify: $verdict"
    # The sandbox keeps its rating: an overall exposure of 2.0 at most.
    verdict=$(systemd-analyze security --offline=yes --threshold=20 --root="$root" veldorin.service 2>&1) ||
      fail "systemd-analyze security rates the service above 2.0: $(tail -n 1 <<<"$verdict")"
  else
    echo "systemd-analyze is not available: the example units are not verified"
  fi

  # lintian with Debian's profile, info tags shown (the hardening tags are
  # info); as root it says so on standard error, which is no finding.
  command -v lintian >/dev/null ||
    { echo "lintian is not available (scripts/ensure-packages.sh installs it)"; exit 77; }
  status=0
  findings=$(lintian --profile debian --display-info --fail-on error,warning "$deb" 2>"$work/lintian.err") || status=$?
  [ "$status" -eq 0 ] || fail "lintian ended with $status: $findings $(cat "$work/lintian.err")"
  ! grep -E '^[EW]: ' <<<"$findings" || fail "lintian reported errors or warnings"
  if [ "$hardening" = hardened ]; then
    ! grep -E '^.: veldorin: hardening-' <<<"$findings" || fail "lintian reported missing hardening"
  fi
  exit 0
fi

fail "unknown mode $mode"
