# Run by CPack once the package's files are in place (CPACK_PRE_BUILD_SCRIPTS): strips the
# symbols from every program and library in it, the Qt and compiler libraries included, which
# come with theirs (CPACK_STRIP_FILES would strip the editor alone). With SOURCE_DATE_EPOCH set,
# the packages are the same bytes whenever and wherever they are made: strip writes it as each
# file's PE time stamp, and every file and folder is given it as its time, which the zip keeps.
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe"
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${CPACK_DUNMARROW_STRIP} --strip-unneeded ${binary}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not strip ${binary}")
    endif()
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -exec
        touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not set the time of the package's files")
    endif()
endif()
