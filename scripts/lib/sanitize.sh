# shellcheck shell=bash
# The build in build/sanitize: the editor, its tests and the fuzz targets, made by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, any report fatal. The benchmarks are left out:
# nothing runs them there, and they are an eighth of the build's time. Debug information as line
# tables alone (-g1): a report still names each frame's function, file and line, and the build
# takes a tenth less time.
# Sourced by scripts/test and scripts/fuzz.

# Configures the build in $2 from the sources in $1.
configure_sanitize_build() {
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
        -DCMAKE_CXX_COMPILER=clang++ -DDUNMARROW_WERROR=ON -DDUNMARROW_SANITIZE=ON \
        -DDUNMARROW_FUZZ=ON -DDUNMARROW_BENCHMARKS=OFF
}

# Reports come with the whole stack.
export UBSAN_OPTIONS=print_stacktrace=1
