#!/usr/bin/env bash
# Repeats test suites under load, to catch what fails only now and then (a
# thread not joined, a file two runs share):
#
#   tests/underload.sh [-b build-dir] [-n runs] [-j at-once] [-l busy-loops] suite...
#
# Each run gets folders of its own (HOME, XDG folders, TMPDIR and the public
# documents), as CTest gives each suite; -l starts that many busy loops
# beside the runs. A run fails on a non-zero exit or a sanitizer's report
# (LeakSanitizer's among them); its output is kept in the log folder named at
# the end. The sanitizer settings are CI's. Exits non-zero when a run failed.
#
#   tests/underload.sh -b build-asan -n 400 -j 16 -l 4 tst_defaultcutter
#
# "all" stands for every suite of the build folder.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() {
    sed -n '4,6p' "$0" >&2
    exit 2
}
build=build runs=20 atOnce=$(nproc) busy=0
while getopts "b:n:j:l:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) atOnce=$OPTARG ;;
    l) busy=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || usage
[[ $runs =~ ^[1-9][0-9]*$ && $atOnce =~ ^[1-9][0-9]*$ && $busy =~ ^[0-9]+$ ]] || usage
build=$(cd "$build" && pwd) || exit 2

suites=()
for s in "$@"; do
    if [ "$s" = all ]; then
        while IFS= read -r f; do suites+=("$(basename "$f")"); done < <(
            find "$build/tests" -type f -name 'tst_*' -perm -u+x | sort)
    else
        suites+=("$s")
    fi
done

# readable by all: a suite may run a step as another user (nobody)
logs=$(mktemp -d "${TMPDIR:-/tmp}/underload-XXXXXX")
chmod 755 "$logs"
# Each run and busy loop in a process group of its own, so that an
# interrupt ends them with their children (background jobs of a script
# ignore SIGINT, so they get SIGTERM).
set -m
loops=() pids=()
stopAll() {
    local p
    for p in "${loops[@]}" "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap stopAll EXIT
trap 'echo "interrupted; the runs so far are in $logs" >&2; exit 130' INT TERM
for ((i = 0; i < busy; ++i)); do
    (while :; do :; done) &
    loops+=($!)
done

# one run: 0 when it passed
runOnce() {
    local binary=$1 n=$2 name
    name=$(basename "$binary")
    local home="$logs/$name-$n"
    mkdir -p "$home"/{config,data,cache,runtime,tmp,docs}
    chmod 700 "$home/runtime"
    (cd "$(dirname "$binary")" &&
        env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
            XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
            VEMO_PUBLIC_DOCUMENTS="$home/docs" QT_QPA_PLATFORM=offscreen \
            ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0" \
            timeout --foreground 900 "$binary") >"$home.log" 2>&1
    local status=$?
    if [ $status -eq 0 ] && ! grep -qE '^(==[0-9]+==ERROR: |SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer)|runtime error: ' "$home.log"; then
        rm -rf "$home" "$home.log"
        return 0
    fi
    rm -rf "$home"
    echo "$name run $n failed (exit $status): $home.log"
    return 1
}

failedAll=0
for name in "${suites[@]}"; do
    binary=$(find "$build/tests" -type f -name "$name" -perm -u+x | head -1)
    [ -n "$binary" ] || { echo "$name: not built in $build" >&2; exit 2; }
    failed=0 started=0
    while [ $started -lt "$runs" ] || [ ${#pids[@]} -gt 0 ]; do
        while [ $started -lt "$runs" ] && [ ${#pids[@]} -lt "$atOnce" ]; do
            runOnce "$binary" $started &
            pids+=($!)
            started=$((started + 1))
        done
        ended=
        wait -n -p ended "${pids[@]}" || failed=$((failed + 1))
        left=()
        for p in "${pids[@]}"; do [ "$p" = "$ended" ] || left+=("$p"); done
        pids=("${left[@]}")
    done
    echo "$name: $runs runs, $atOnce at once, $busy busy loops: $failed failed"
    failedAll=$((failedAll + failed))
done
if [ $failedAll -gt 0 ]; then
    echo "logs of the failed runs: $logs"
    exit 1
fi
rmdir "$logs" 2>/dev/null
exit 0
