#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, then runs both side by side for a while, each
# with 1 GiB of memory and 5 s per input (FUZZ_RSS_MB and FUZZ_TIMEOUT change them).
# Usage: tests/fuzz/run-fuzz.sh [seconds per target, default 60] [build folder, default build-fuzz]
# Findings land in <build>/fuzz/<target>/crashes/; the grown corpus in <build>/fuzz/<target>/corpus/.
# The movie seeds are tests/fuzz/seeds/swf and the movies kept in tests/data/freehep, with other projects'
# movies from $VELMORA_CORPUS_DIR (default ../shared/corpus beside the source tree) when that folder is there.
set -uo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build-fuzz}
movies=${VELMORA_CORPUS_DIR:-$root/../shared/corpus}
seeds=$root/tests/fuzz/seeds
rss_mb=${FUZZ_RSS_MB:-1024}
timeout=${FUZZ_TIMEOUT:-5}

# libFuzzer comes with clang's runtime libraries; say what to install rather than fail deep in the build.
need() {
    echo "run-fuzz.sh: $1. On Debian 12: apt-get install clang libclang-rt-14-dev" >&2
    exit 1
}
command -v clang >/dev/null && command -v clang++ >/dev/null || need "clang and clang++ are not installed"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log" ||
    need "clang cannot link a libFuzzer target with the sanitizers ($(head -n 1 "$probe/log"))"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" --target fuzz_swf fuzz_bitmaps -j4 || exit 1

status=0
run() {
    local target=$1
    shift
    local work=$build/fuzz/$target
    mkdir -p "$work/corpus" "$work/crashes"
    echo "== $target for ${seconds}s"
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    "$build/tests/fuzz/$target" "$work/corpus" "$@" -max_total_time="$seconds" -timeout="$timeout" \
        -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb" -artifact_prefix="$work/crashes/" -print_final_stats=1 2>"$work/log.txt"
    local rc=$?
    echo "== $target (exit $rc)"
    grep -E '^(stat::|Done|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$work/log.txt" || true
    if [ $rc -ne 0 ]; then
        echo "$target: FAILED (exit $rc), see $work/log.txt and $work/crashes/"
        return 1
    fi
}

swf_seeds=("$seeds/swf" "$root/tests/data/freehep")
[ -d "$movies" ] && swf_seeds+=("$movies")
run fuzz_swf "${swf_seeds[@]}" >"$build/fuzz-swf.out" &
swf=$!
run fuzz_bitmaps "$seeds/bitmaps" >"$build/fuzz-bitmaps.out" &
bitmaps=$!
wait $swf || status=1
wait $bitmaps || status=1
cat "$build/fuzz-swf.out" "$build/fuzz-bitmaps.out"
exit $status
