#!/usr/bin/env bash
# Builds the programs (and the compressed manual pages and changelog, so that
# the build can be installed or packaged), writes the bundled sample file base
# into build/sample, runs veldorin on it and shows the complete list in UTF-8
# (the list file itself stays in code page 437 with CR LF line ends, as the
# BBS needs it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh --build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target veldorin veldconf make_sample veldshow compressed_docs

sample=build/sample
rm -rf "$sample"
build/make_sample "$sample"
(cd "$sample" && EZY="$PWD/ezy" ../veldorin A)
echo
echo "---- $sample/ALLFILES.LST, shown in UTF-8 ----"
build/veldshow --plain "$sample/ALLFILES.LST"
