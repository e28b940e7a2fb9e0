#!/usr/bin/env bash
# Times veldorin on large generated file bases against the floor of the same
# work, on the machine's disk and on a memory file system, and measures its
# instructions per record and its peak memory.
#
#   bash scripts/benchmark.sh [RUNS]     (default 7 runs per figure)
#
# Each run is `veldorin A /HEADER` with the complete list, the new-files list,
# the top list and the header files. The bases, on each file system:
#   full      400 areas of 2,500 records (about 110 MB of records)
#   upper     the same base with its tree renamed in capitals, as copied
#             from DOS (FILEBASE/AREA1/FILE001.BBS), timed in turn with full
#             on the very same files, so that the difference is the case-blind
#             lookup's and not where the file system put a newer base
#   10k       100 areas of 10,000 records
#   quarter   100 areas of 2,500 records
# The disk's bases are in build/benchmark; the memory file system's in
# /dev/shm, where it exists, removed when measured. The floor is reading
# every input file (FILES.EZY, the .BBS files, the configuration and the
# banner) in 256 KiB reads plus writing as many bytes as the run wrote, in as
# many new files of the same sizes, in a tree of the same directories (the
# lists in one, each area's header in the area's own), each one's write-back
# started as it is written, all flushed (fdatasync, one after another) once the last is
# written, then renamed over the old ones: the least a durable run must do,
# measured on the same data, by a process of its own. Both are timed the
# same way, from fork to exit, since a run pays for starting and ending a
# process as well; and both with a warm cache (one run of
# each before timing, then alternating), each run started after a `sync`, so
# that the previous run's write-back does not land in it; the times are
# medians. A ratio is the median of the ratios of each run to the floor
# timed just before it (the upper-case base's: to the full base's run timed
# just before it), so that a spell in which the shared machine is slower
# weighs on both sides of a pair instead of on either median alone.
# Callgrind counts instructions, which the machine's other work does not
# change:
#   per record   a run of 40 areas of 2,500 records less that of 40 areas
#                without records, divided by the 100,000 records;
#   names        an upper-case base of 100 areas of 2,500 records with
#                50,000 other names in FILEBASE/AREA1, against the same base
#                without them;
#   ascending    one area of 65,000 records in ascending download order with
#                a top list of 100 entries, against the same records shuffled.
# The peak memory is the most of every run above, the last two bases run
# natively once each.
# Then converts each size's complete list to a web page with veldshow --html
# and compares the peak memory of the two. Exits with 1 when a target is missed.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build
# valgrind counts the instructions.
bash scripts/ensure-packages.sh valgrind
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if grep -q '^VELDORIN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "benchmark.sh: $build is a sanitizer build; its times would mean nothing" >&2
  exit 2
fi
cmake --build "$build" -j "${JOBS:-8}" --target veldorin make_sample bench_measure >/dev/null
bin=$(cd "$build" && pwd)
scratch=$bin/benchmark
memory_scratch=
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory_scratch=$(mktemp -d /dev/shm/veldorin-benchmark.XXXXXX)
  trap 'rm -rf "$memory_scratch"' EXIT
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
sum_sizes() { find "$@" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# run_once DIR: one veldorin run in DIR; sets run_seconds and run_peak (KiB)
# and stops the benchmark when the run fails.
run_once() {
  local code
  sync
  read -r run_seconds run_peak code < <(EZY=$1/ezy "$bin/bench_measure" run "$1" "$bin/veldorin" A /HEADER)
  [ "$code" = 0 ] || { echo "benchmark.sh: veldorin failed with exit code $code in $1" >&2; exit 2; }
}

# make_base DIR AREAS FILES: writes the base and runs veldorin once
# on it, which fills the cache and leaves the outputs in place, so every
# timed run replaces them as a nightly run would.
make_base() {
  local dir=$1
  rm -rf "$dir"
  "$bin/make_sample" "$dir" --areas "$2" --files "$3" >/dev/null
  run_once "$dir"
}

# case_tree DIR upper|exact: renames the base's tree in DIR to capitals
# (FILEBASE/AREA1/FILE001.BBS) or back (FileBase/Area1/File001.BBS), in one
# perl process; the header files the runs wrote keep their names.
case_tree() {
  perl -e '
    my ($base, $upper) = @ARGV;
    my ($from, $to) = $upper ? ("FileBase", "FILEBASE") : ("FILEBASE", "FileBase");
    sub move { rename $_[0], $_[1] or die "benchmark.sh: rename $_[0]: $!\n" }
    move("$base/$from", "$base/$to");
    opendir(my $tree, "$base/$to") or die "benchmark.sh: $base/$to: $!\n";
    for my $area (grep { /^area\d+$/i } readdir $tree) {
      my $area_to = ($upper ? "AREA" : "Area") . substr($area, 4);
      move("$base/$to/$area", "$base/$to/$area_to");
      opendir(my $files, "$base/$to/$area_to") or die "benchmark.sh: $base/$to/$area_to: $!\n";
      for my $file (grep { /^file\d+\.bbs$/i } readdir $files) {
        move("$base/$to/$area_to/$file", "$base/$to/$area_to/" . ($upper ? uc $file : "File" . substr($file, 4, 3) . ".BBS"));
      }
    }' "$1/ezy" "$([ "$2" = upper ] && echo 1 || echo 0)"
}

# run_in_capitals DIR: one run on the base in DIR with its tree in capitals,
# which is renamed back after it.
run_in_capitals() {
  case_tree "$1" upper
  run_once "$1"
  case_tree "$1" exact
}

# measure FS ROOT NAME AREAS FILES: prints
#   "fs name areas files input_bytes output_bytes median floor peak_kib ratio"
# and, for the full size, a second line for its tree in capitals, timed in
# turn with it: "fs upper areas files input_bytes output_bytes median floor
# peak_kib ratio ratio_to_full".
measure() {
  local fs=$1 root=$2 name=$3 areas=$4 files=$5 dir=$2/$3 upper=
  echo "benchmark: $fs, $name size, $areas areas of $files records, $runs runs" >&2
  make_base "$dir" "$areas" "$files"
  if [ "$name" = full ]; then
    # One run in capitals before the timing too.
    upper=1
    run_in_capitals "$dir"
  fi
  # The inputs: everything in the base but the outputs the warm-up left there.
  local inputs=()
  mapfile -t inputs < <(find "$dir" -type f ! -name '*.LST' ! -name '*.ASC' | sort)
  local input_bytes
  input_bytes=$(sum_sizes "${inputs[@]}")
  # The floor writes files of the sizes of the run's outputs, the lists and
  # the headers, each in a directory of its own tree where the run writes it
  # (the header files in one directory per area), so that it creates and
  # renames a file in as many directories as the run must.
  local floor_dir=$root/floor-$name
  rm -rf "$floor_dir"
  find "$dir" -maxdepth 1 -name '*.LST' -printf '%s %P\n' >"$floor_dir.sizes"
  find "$dir/ezy/FileBase" -name '*.ASC' -printf '%s ezy/FileBase/%P\n' >>"$floor_dir.sizes"
  awk -v d="$floor_dir" '{ print $1, d "/" $2 }' "$floor_dir.sizes" >"$floor_dir.list"
  awk '{ sub("/[^/]*$", "", $2); print $2 }' "$floor_dir.list" | sort -u | xargs mkdir -p
  local output_bytes
  output_bytes=$(awk '{ s += $1 } END { print s + 0 }' "$floor_dir.sizes")
  "$bin/bench_measure" floor "$floor_dir.list" "${inputs[@]}" >/dev/null
  local times=() floors=() ratios=() uppers=() upper_ratios=() paired=() peak=0 upper_peak=0 seconds floor_seconds
  local floor_peak floor_code
  for _ in $(seq "$runs"); do
    sync
    # The floor's process, timed from fork to exit as a run is.
    read -r floor_seconds floor_peak floor_code < <("$bin/bench_measure" run "$dir" "$bin/bench_measure" floor \
      "$floor_dir.list" "${inputs[@]}")
    [ "$floor_code" = 0 ] || { echo "benchmark.sh: the floor failed with exit code $floor_code in $dir" >&2; exit 2; }
    floors+=("$floor_seconds")
    run_once "$dir"
    seconds=$run_seconds
    times+=("$seconds")
    ratios+=("$(awk -v r="$seconds" -v f="$floor_seconds" 'BEGIN { print r / f }')")
    if [ "$run_peak" -gt "$peak" ]; then peak=$run_peak; fi
    if [ -n "$upper" ]; then
      run_in_capitals "$dir"
      uppers+=("$run_seconds")
      upper_ratios+=("$(awk -v r="$run_seconds" -v f="$floor_seconds" 'BEGIN { print r / f }')")
      paired+=("$(awk -v u="$run_seconds" -v e="$seconds" 'BEGIN { print u / e }')")
      if [ "$run_peak" -gt "$upper_peak" ]; then upper_peak=$run_peak; fi
    fi
  done
  rm -rf "$floor_dir" "$floor_dir.sizes" "$floor_dir.list"
  local floor
  floor=$(printf '%s\n' "${floors[@]}" | median)
  echo "$fs $name $areas $files $input_bytes $output_bytes $(printf '%s\n' "${times[@]}" | median) $floor $peak" \
       "$(printf '%s\n' "${ratios[@]}" | median)"
  if [ -n "$upper" ]; then
    echo "$fs upper $areas $files $input_bytes $output_bytes $(printf '%s\n' "${uppers[@]}" | median) $floor" \
         "$upper_peak $(printf '%s\n' "${upper_ratios[@]}" | median) $(printf '%s\n' "${paired[@]}" | median)"
  fi
}

# measure_file_system FS ROOT: every size on one file system. The disk keeps
# its full and quarter bases for the veldshow figures below.
measure_file_system() {
  local fs=$1 root=$2
  mkdir -p "$root"
  measure "$fs" "$root" full 400 2500
  measure "$fs" "$root" 10k 100 10000
  rm -rf "$root/10k"
  measure "$fs" "$root" quarter 100 2500
  if [ "$fs" != disk ]; then rm -rf "$root/full" "$root/quarter"; fi
}

# instructions DIR: callgrind's count of instructions of one run in DIR.
instructions() {
  (cd "$1" && EZY=$1/ezy valgrind --tool=callgrind --callgrind-out-file="$1.out" \
     "$bin/veldorin" A /HEADER >/dev/null 2>"$1.log")
  awk '/^(summary|totals):/ { print $2; exit }' "$1.out"
  rm -f "$1.out" "$1.log"
}

# counted_base DIR MAKE_SAMPLE_OPTIONS...: writes the base and runs veldorin
# once natively on it, which leaves the outputs in place for the counted run
# and gives its peak memory; prints the peak (KiB).
counted_base() {
  local dir=$1
  shift
  rm -rf "$dir"
  "$bin/make_sample" "$dir" "$@" >/dev/null
  run_once "$dir"
  echo "$run_peak"
}

# instruction_figures: prints "per_record names_ratio ascending_ratio peak_kib".
instruction_figures() {
  local dir=$scratch/callgrind with without peak=0 p
  echo "benchmark: instructions per record (callgrind)" >&2
  counted_base "$dir" --areas 40 --files 2500 >/dev/null
  with=$(instructions "$dir")
  counted_base "$dir" --areas 40 --files 0 >/dev/null
  without=$(instructions "$dir")
  local per_record
  per_record=$(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.0f\n", (a - b) / 100000 }')
  echo "benchmark: upper-case base with and without 50,000 other names (callgrind)" >&2
  p=$(counted_base "$dir" --upper --areas 100 --files 2500); [ "$p" -gt "$peak" ] && peak=$p
  without=$(instructions "$dir")
  p=$(counted_base "$dir" --upper --areas 100 --files 2500 --other-names 50000); [ "$p" -gt "$peak" ] && peak=$p
  with=$(instructions "$dir")
  local names
  names=$(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.3f\n", a / b }')
  echo "benchmark: 65,000 records ascending and shuffled, 100 entries (callgrind)" >&2
  p=$(counted_base "$dir" --areas 1 --files 65000 --top-entries 100 --downloads shuffled); [ "$p" -gt "$peak" ] && peak=$p
  without=$(instructions "$dir")
  p=$(counted_base "$dir" --areas 1 --files 65000 --top-entries 100 --downloads ascending); [ "$p" -gt "$peak" ] && peak=$p
  with=$(instructions "$dir")
  rm -rf "$dir"
  echo "$per_record $names $(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.3f\n", a / b }') $peak"
}

results=$(measure_file_system disk "$scratch")
if [ -n "$memory_scratch" ]; then
  results+=$'\n'$(measure_file_system memory "$memory_scratch")
fi
figures=$(instruction_figures)
read -r per_record names_ratio ascending_ratio counted_peak <<<"$figures"

echo "veldorin A /HEADER, all four outputs; $runs runs per figure, warm cache, median times, ratios the medians of paired runs; $(nproc) cores (nproc)"
[ -n "$memory_scratch" ] || echo "no /dev/shm: the memory file system is not measured"
printf '%s\n' "$results" | awk -v per_record="$per_record" -v names="$names_ratio" -v ascending="$ascending_ratio" \
  -v counted_peak="$counted_peak" '
  BEGIN {
    printf "%-7s %-8s %14s %9s %9s %9s %9s %7s %8s %10s\n", "fs", "size", "areas x recs", "input MB",
           "output MB", "time s", "floor s", "ratio", "MB/s", "peak KiB"
  }
  {
    printf "%-7s %-8s %6d x %5d %9.1f %9.1f %9.3f %9.3f %6.2fx %8.0f %10d\n",
           $1, $2, $3, $4, $5 / 1e6, $6 / 1e6, $7, $8, $10, $5 / 1e6 / $7, $9
    ratio[$1, $2] = $10; peak[$1, $2] = $9; seen[$1] = 1
    if ($2 == "upper") upper[$1] = $11
  }
  function target(label, shown, met) {
    printf "target %-56s %10s  %s\n", label ":", shown, met ? "met" : "MISSED"
    if (!met) missed++
  }
  END {
    missed = 0
    split("disk memory", systems, " ")
    for (i = 1; i <= 2; i++) {
      fs = systems[i]
      if (!(fs in seen)) continue
      target("time <= 1.3x floor at full size, " fs, sprintf("%.2fx", ratio[fs, "full"]), ratio[fs, "full"] <= 1.3)
      target("time <= 1.3x floor at 10,000 records per area, " fs, sprintf("%.2fx", ratio[fs, "10k"]),
             ratio[fs, "10k"] <= 1.3)
      target("upper-case base <= 1.05x the exact-case one, " fs, sprintf("%.3fx", upper[fs]), upper[fs] <= 1.05)
    }
    target("instructions per record <= 180", per_record, per_record <= 180)
    target("50,000 other names <= 1.2x the instructions without", sprintf("%.3fx", names), names <= 1.2)
    target("65,000 ascending counts <= 1.3x the instructions shuffled", sprintf("%.3fx", ascending), ascending <= 1.3)
    most = counted_peak
    for (key in peak) if (peak[key] > most) most = peak[key]
    target("peak memory <= 8 MB (8192 KiB) at every size", most " KiB", most <= 8192)
    d = (peak["disk", "full"] - peak["disk", "quarter"]) / peak["disk", "full"] * 100; if (d < 0) d = -d
    target("quarter peak within 10% of full", sprintf("%.1f%%", d), d <= 10)
    exit (missed > 0) ? 1 : 0
  }' || targets_missed=1

# ---- veldshow --html: the complete list as a web page -----------------------
# The page is written as it is converted, so its peak memory is the same for
# the quarter size's list as for the full one. Measured on the ALLFILES.LST
# that the runs above left in each base, written with -o beside it.
cmake --build "$build" -j "${JOBS:-8}" --target veldshow >/dev/null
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
