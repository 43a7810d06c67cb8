#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test under
# them. UBSan goes on after a report, so that one run shows them all; every report, also from a test that
# passes, lands in <build>/sanitizer/ (one file per process) and is listed at the end.
# Usage: tools/run-sanitized.sh [build folder, default build-asan] [ctest arguments...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
shift $(($# > 0 ? 1 : 0))

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
    >/dev/null || exit 1
cmake --build "$build" -j "${JOBS:-4}" || exit 1

reports=$build/sanitizer
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:print_stacktrace=1:detect_leaks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=0${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure "$@"
status=$?

if compgen -G "$reports/*" >/dev/null; then
    echo "Sanitizer reports:"
    grep -h -E "^SUMMARY|runtime error" "$reports"/* | sort | uniq -c | sort -rn
    echo "(full reports in $reports)"
    status=1
fi
exit $status
