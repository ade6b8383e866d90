# Run by CPack once the package's files are in place (CPACK_PRE_BUILD_SCRIPTS): strips the
# symbols from every program and library in it, the Qt and compiler libraries included, which
# come with theirs (CPACK_STRIP_FILES would strip the editor alone).
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe"
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${CPACK_DUNMARROW_STRIP} --strip-unneeded ${binary}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not strip ${binary}")
    endif()
endforeach()
