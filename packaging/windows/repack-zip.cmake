# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): packs the zip again with
# its files in the order of their names. CPack adds them in the order the file system lists them,
# which differs from one folder or machine to the next; the files' times are already the same
# (strip.cmake).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.zip$")
        continue()
    endif()
    # The zip holds one folder: the one CPack staged its files in, CPACK_TEMPORARY_DIRECTORY.
    get_filename_component(staging ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging}
        ${CPACK_TEMPORARY_DIRECTORY}/*)
    list(SORT files)
    if(NOT files)
        message(FATAL_ERROR "No files for ${package} in ${CPACK_TEMPORARY_DIRECTORY}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${package}.new --format=zip -- ${files}
        WORKING_DIRECTORY ${staging} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not pack ${package} again")
    endif()
    file(RENAME ${package}.new ${package})
endforeach()
