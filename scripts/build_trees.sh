# Sourced by the scripts that build (test, fuzz, screens, play): how each build tree is
# configured, so that they configure a tree alike and never make each other rebuild it.

# CI builds a fresh clone in another folder: every script shares the compiler cache across
# folders. The test programs' precompiled headers are cached only when ccache may ignore their
# time stamps.
share_compiler_cache() {
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
}

configure_plain_tree() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

# clang with AddressSanitizer and UndefinedBehaviorSanitizer over every library, and libFuzzer's
# coverage hooks: the tests and the fuzz targets are built in this one tree.
configure_sanitize_tree() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DWARDHALL_SANITIZE=ON -DWARDHALL_FUZZ=ON -DWARDHALL_BENCH=OFF
}

configure_tsan_tree() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARDHALL_TSAN=ON \
        -DWARDHALL_BENCH=OFF
}

# Counts the test cases in the test programs' XML reports of one run and prints one line,
# "<build>: N passed, N failed, N skipped"; fails when there is no report or a failure.
count_test_results() {
    local dir=$1 label=$2
    local files=("$dir"/*.xml)
    if [ ! -e "${files[0]}" ]; then
        echo "$label: no test reports in $dir" >&2
        return 1
    fi
    local ran skipped failed
    ran=$(cat "${files[@]}" | grep -c '<testcase ' || true)
    skipped=$(cat "${files[@]}" | grep -c '<testcase .*result="skipped"' || true)
    # A test with several failed assertions has several <failure> elements: count tests.
    failed=$(awk '/<testcase /{t=1; f=0} /<failure /{if (t && !f) {n++; f=1}} END{print n+0}' "${files[@]}")
    echo "$label: $((ran - skipped - failed)) passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
}
