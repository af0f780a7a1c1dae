# Sourced by scripts/test and scripts/fuzz: how each build tree is configured, so that the two
# scripts configure the sanitizer tree alike and never make each other rebuild it.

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
