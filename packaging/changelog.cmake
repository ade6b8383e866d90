# CHANGELOG.md is the one place where each release's version, date and changes are written. The
# package carries it as usr/share/doc/<package>/changelog.gz, in the format every Debian tool
# reads a package's changelog in.

# Reads the changelog at <source> and writes it to <output> as a Debian changelog of <package>,
# each release signed by <maintainer> ("Name <address>"). Sets DUNMARROW_RELEASE_DATE to the
# date of the newest release (YYYY-MM-DD). Stops the configuration when a line has no place in
# the format or the newest release is not PROJECT_VERSION, so that no package is built with a
# changelog that misses its own version.
function(dunmarrow_debian_changelog source output package maintainer)
    set(width 76)
    file(READ ${source} text)
    # One list element per line; list syntax in the text is kept out of the way meanwhile.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")

    set(debian "")
    set(newest_version "")
    set(newest_date "")
    set(version "")  # the release being read
    set(items 0)
    set(number 0)
    set(trailer "")
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        set(where "${source}:${number}")
        string(REPLACE "<semicolon>" ";" shown "${line}")
        string(REPLACE "<open>" "[" shown "${shown}")
        string(REPLACE "<close>" "]" shown "${shown}")
        string(LENGTH "${shown}" length)
        if(length GREATER width)
            message(FATAL_ERROR "${where}: longer than ${width} characters")
        endif()
        if(line MATCHES "^## ([^ ]+) \\(([^)]*)\\)$")
            set(next_version ${CMAKE_MATCH_1})
            set(date ${CMAKE_MATCH_2})
            if(NOT next_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
                message(FATAL_ERROR "${where}: '${next_version}' is not a version like 1.2.3")
            endif()
            if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
                message(FATAL_ERROR "${where}: '${date}' is not a date like 2026-12-31")
            endif()
            # The date as the changelog format writes it; date also refuses a day that does
            # not exist.
            execute_process(COMMAND date -u -R -d ${date} OUTPUT_VARIABLE stamp
                RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(failed)
                message(FATAL_ERROR "${where}: '${date}' is not a day of the calendar")
            endif()
            if(NOT version STREQUAL "" AND items EQUAL 0)
                message(FATAL_ERROR "${where}: release ${version} lists no change")
            endif()
            string(APPEND debian "${trailer}")
            if(newest_version STREQUAL "")
                set(newest_version ${next_version})
                set(newest_date ${date})
            endif()
            set(version ${next_version})
            set(items 0)
            string(APPEND debian "${package} (${version}) unstable; urgency=medium\n\n")
            set(trailer "\n -- ${maintainer}  ${stamp}\n\n")
        elseif(version STREQUAL "")
            # The title and the introduction before the first release are not carried over.
        elseif(line STREQUAL "")
        elseif(line MATCHES "^- (.+)$")
            string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
            math(EXPR items "${items} + 1")
        elseif(line MATCHES "^  ([^ ].*)$" AND items GREATER 0)
            string(APPEND debian "    ${CMAKE_MATCH_1}\n")
        else()
            message(FATAL_ERROR "${where}: expected a '## version (date)' heading, a '- ' item "
                "or an item's line indented by two spaces")
        endif()
    endforeach()
    if(NOT version STREQUAL "" AND items EQUAL 0)
        message(FATAL_ERROR "${source}: release ${version} lists no change")
    endif()
    string(APPEND debian "${trailer}")
    string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")

    if(NOT newest_version STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "${source}: the newest release is '${newest_version}', but the "
            "project's version is ${PROJECT_VERSION}; add a '## ${PROJECT_VERSION} (date)' entry")
    endif()
    string(REPLACE "<semicolon>" ";" debian "${debian}")
    string(REPLACE "<open>" "[" debian "${debian}")
    string(REPLACE "<close>" "]" debian "${debian}")
    # Written only when it changes, so that an unchanged changelog rebuilds nothing.
    file(WRITE ${output}.new "${debian}")
    configure_file(${output}.new ${output} COPYONLY)
    set(DUNMARROW_RELEASE_DATE ${newest_date} PARENT_SCOPE)
endfunction()
