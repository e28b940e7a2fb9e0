#!/usr/bin/env bash
# Times veldorin on a large generated file base against the floor of the
# same work, and measures its peak memory at the full size and at a quarter.
#
#   bash scripts/benchmark.sh [RUNS]     (default 7 runs per figure)
#
# Full size: 400 areas of 2,500 records (about 110 MB of records); quarter:
# 100 areas of 2,500. Each run is `veldorin A /HEADER` with the complete
# list, the new-files list, the top list and the header files. The floor is
# reading every input file (FILES.EZY, the .BBS files, the configuration and
# the banner) in 64 KiB reads plus writing as many bytes as the run wrote,
# in as many files of the same sizes, replacing them as the run replaces its
# outputs (a new file, flushed to the disk, renamed over the old one),
# measured on the same data. Both are timed with a warm cache
# (one run of each before timing, then alternating); the figures are medians.
# Then converts each size's complete list to a web page with veldshow --html
# and compares the peak memory of the two. Exits with 1 when a target is missed.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build
bash scripts/ensure-packages.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if grep -q '^VELDORIN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "benchmark.sh: $build is a sanitizer build; its times would mean nothing" >&2
  exit 2
fi
cmake --build "$build" -j 8 --target veldorin make_sample bench_measure >/dev/null
bin=$(cd "$build" && pwd)
scratch=$bin/benchmark

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
sum_sizes() { find "$@" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# measure NAME AREAS FILES: prints "name areas files input_bytes output_bytes median floor peak_kib"
measure() {
  local name=$1 areas=$2 files=$3 dir=$scratch/$1
  echo "benchmark: $name size, $areas areas of $files records, $runs runs" >&2
  rm -rf "$dir"
  "$bin/make_sample" "$dir" --areas "$areas" --files "$files" >/dev/null
  local inputs=()
  mapfile -t inputs < <(find "$dir" -type f | sort)
  local input_bytes
  input_bytes=$(sum_sizes "${inputs[@]}")
  export EZY=$dir/ezy
  # Warm-up: fills the cache and leaves the outputs in place, so every timed
  # run replaces them as a nightly run would.
  local result
  result=$("$bin/bench_measure" run "$dir" "$bin/veldorin" A /HEADER)
  [ "${result##* }" = 0 ] || { echo "benchmark.sh: veldorin failed with exit code ${result##* }" >&2; exit 2; }
  # The floor writes files of the sizes of the run's outputs: the lists and the headers.
  local floor_dir=$scratch/floor-$name
  rm -rf "$floor_dir"
  mkdir -p "$floor_dir"
  find "$dir" -maxdepth 1 -name '*.LST' -printf '%s %f\n' >"$floor_dir.sizes"
  find "$dir/ezy/FileBase" -name '*.ASC' -printf '%s %f\n' >>"$floor_dir.sizes"
  awk -v d="$floor_dir" '{ print $1, d "/" $2 }' "$floor_dir.sizes" >"$floor_dir.list"
  local output_bytes
  output_bytes=$(awk '{ s += $1 } END { print s + 0 }' "$floor_dir.sizes")
  "$bin/bench_measure" floor "$floor_dir.list" "${inputs[@]}" >/dev/null
  local times=() floors=() peak=0 seconds rss code
  for _ in $(seq "$runs"); do
    floors+=("$("$bin/bench_measure" floor "$floor_dir.list" "${inputs[@]}")")
    read -r seconds rss code < <("$bin/bench_measure" run "$dir" "$bin/veldorin" A /HEADER)
    [ "$code" = 0 ] || { echo "benchmark.sh: veldorin failed with exit code $code" >&2; exit 2; }
    times+=("$seconds")
    if [ "$rss" -gt "$peak" ]; then peak=$rss; fi
  done
  rm -rf "$floor_dir" "$floor_dir.sizes" "$floor_dir.list"
  echo "$name $areas $files $input_bytes $output_bytes $(printf '%s\n' "${times[@]}" | median)" \
       "$(printf '%s\n' "${floors[@]}" | median) $peak"
}

mkdir -p "$scratch"
full=$(measure full 400 2500)
quarter=$(measure quarter 100 2500)

echo "veldorin A /HEADER, all four outputs; $runs runs per figure, warm cache, median times; $(nproc) cores (nproc)"
printf '%s\n%s\n' "$full" "$quarter" | awk '
  BEGIN {
    printf "%-8s %14s %9s %9s %9s %9s %7s %8s %10s\n",
           "size", "areas x recs", "input MB", "output MB", "time s", "floor s", "ratio", "MB/s", "peak KiB"
  }
  {
    printf "%-8s %6d x %5d %9.1f %9.1f %9.3f %9.3f %6.2fx %8.0f %10d\n",
           $1, $2, $3, $4 / 1e6, $5 / 1e6, $6, $7, $6 / $7, $4 / 1e6 / $6, $8
    ratio[$1] = $6 / $7; peak[$1] = $8
  }
  END {
    missed = 0
    t = (ratio["full"] <= 2) ? "met" : "MISSED"; if (t != "met") missed++
    printf "target time <= 2x floor at full size:      %.2fx  %s\n", ratio["full"], t
    most = (peak["full"] > peak["quarter"]) ? peak["full"] : peak["quarter"]
    m = (most <= 8192) ? "met" : "MISSED"; if (m != "met") missed++
    printf "target peak memory <= 8 MB (8192 KiB):     %d KiB  %s\n", most, m
    d = (peak["full"] - peak["quarter"]) / peak["full"] * 100; if (d < 0) d = -d
    q = (d <= 10) ? "met" : "MISSED"; if (q != "met") missed++
    printf "target quarter peak within 10%% of full:    %.1f%%  %s\n", d, q
    exit (missed > 0) ? 1 : 0
  }' || targets_missed=1

# ---- veldshow --html: the complete list as a web page -----------------------
# The page is written as it is converted, so its peak memory is the same for
# the quarter size's list as for the full one. Measured on the ALLFILES.LST
# that the runs above left in each base, written with -o beside it.
cmake --build "$build" -j 8 --target veldshow >/dev/null
# html_page NAME: prints "name list_bytes page_bytes median_seconds peak_kib"
html_page() {
  local dir=$scratch/$1 times=() peak=0 seconds rss code
  echo "benchmark: veldshow --html, $1 size's complete list, $runs runs" >&2
  for _ in $(seq "$runs"); do
    read -r seconds rss code < <("$bin/bench_measure" run "$dir" "$bin/veldshow" --html -o ALLFILES.html ALLFILES.LST)
    [ "$code" = 0 ] || { echo "benchmark.sh: veldshow --html failed with exit code $code" >&2; exit 2; }
    times+=("$seconds")
    if [ "$rss" -gt "$peak" ]; then peak=$rss; fi
  done
  echo "$1 $(stat -c %s "$dir/ALLFILES.LST") $(stat -c %s "$dir/ALLFILES.html")" \
       "$(printf '%s\n' "${times[@]}" | median) $peak"
  rm -f "$dir/ALLFILES.html"
}
html_full=$(html_page full)
html_quarter=$(html_page quarter)

echo
echo "veldshow --html ALLFILES.LST; $runs runs per figure, median times"
printf '%s\n%s\n' "$html_full" "$html_quarter" | awk '
  BEGIN { printf "%-8s %9s %9s %9s %8s %10s\n", "size", "list MB", "page MB", "time s", "MB/s", "peak KiB" }
  {
    printf "%-8s %9.1f %9.1f %9.3f %8.0f %10d\n", $1, $2 / 1e6, $3 / 1e6, $4, $2 / 1e6 / $4, $5
    peak[$1] = $5
  }
  END {
    d = (peak["full"] - peak["quarter"]) / peak["full"] * 100; if (d < 0) d = -d
    q = (d <= 10) ? "met" : "MISSED"
    printf "target --html quarter peak within 10%% of full: %.1f%%  %s\n", d, q
    exit (q == "met") ? 0 : 1
  }' || targets_missed=1
[ "${targets_missed:-0}" = 0 ]
