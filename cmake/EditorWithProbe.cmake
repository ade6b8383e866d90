# The editor's own main() with a probe linked in that drives it or measures it once it runs: the
# start-up probe, the session autopilot, the text-drawn probe (all in tests/probes). The tests,
# the benchmarks and scripts/windows start such programs as the editor.

# Where the probes are, and the headers they share.
set(DUNMARROW_PROBES_DIR ${PROJECT_SOURCE_DIR}/tests/probes)

# The editor's main(), compiled once for all of them, and only when one is built.
add_library(dunmarrow_editor_main OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/src/ui/main.cpp)
target_link_libraries(dunmarrow_editor_main PRIVATE dunmarrow_desktop dunmarrow_warnings)

# dunmarrow_editor_with_probe(NAME PROBE_SOURCES...)
# Makes the program NAME of the editor's main() and the probe's sources, named by their path in
# tests/probes. The probes see the headers of tests/probes and, header only, the facts of the
# file format and the window's fields in tests/support.
function(dunmarrow_editor_with_probe name)
    set(probe_sources ${ARGN})
    if(NOT probe_sources)
        message(FATAL_ERROR "dunmarrow_editor_with_probe(${name}): no probe named")
    endif()
    list(TRANSFORM probe_sources PREPEND ${DUNMARROW_PROBES_DIR}/)
    add_executable(${name} ${probe_sources})
    target_include_directories(${name} PRIVATE ${DUNMARROW_PROBES_DIR}
        ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${name} PRIVATE dunmarrow_editor_main dunmarrow_desktop dunmarrow_warnings)
endfunction()
