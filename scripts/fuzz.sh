#!/usr/bin/env bash
# Builds the photo loader's fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# the four of them at once, each for a bounded time (FUZZ_SECONDS, 30 by default), from the
# checked-in seeds in fuzz/corpus/<format> plus what earlier local runs found (build/fuzz/corpus).
# libFuzzer's memory limits sit above what a legal 200-megapixel image needs (4 GB), so only a
# runaway allocation trips them. Inputs that crash, leak, hang (a minute: a legal photo of 200
# megapixels takes seconds under the sanitizers) or allocate beyond the limits are kept in
# fuzz/crashes/ (not committed); the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
formats=(jpeg png tiff heic)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSARY_FUZZ=ON \
    -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCHMARKS=OFF -DTESSARY_BUILD_TOOLS=OFF >/dev/null
targets=()
for format in "${formats[@]}"; do
    targets+=("fuzz_loader_$format")
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for format in "${formats[@]}"; do
    corpus="$build/corpus/$format"
    mkdir -p "$corpus"
    "$build/fuzz/fuzz_loader_$format" "$corpus" "fuzz/corpus/$format" \
        -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -malloc_limit_mb=4096 -max_len=65536 \
        -artifact_prefix="fuzz/crashes/$format-" -print_final_stats=1 \
        >"$build/fuzz-$format.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!formats[@]}"; do
    format=${formats[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz $format: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-$format.log" | awk '{print $2}') runs, no finding"
    else
        failed=1
        echo "fuzz $format: FINDING (log: $build/fuzz-$format.log; input in fuzz/crashes/)"
        grep -E 'ERROR|SUMMARY|Broken promise|==[0-9]+==' "$build/fuzz-$format.log" | head -20 || true
    fi
done
exit "$failed"
