# Run by CPack once the package's files are in place (CPACK_PRE_BUILD_SCRIPTS), before strip.cmake:
# for the installer, its own notices and bill of materials in place of the zip's, which name its
# own code and the uninstaller it writes besides (scripts/shipping/windows.py). Nothing
# changes for another package, nor when there are no notices (a build packed without them).
if(NOT CPACK_GENERATOR STREQUAL "NSIS" OR NOT EXISTS "${CPACK_DUNMARROW_INSTALLER_NOTICES}")
    return()
endif()
file(GLOB notices "${CPACK_DUNMARROW_INSTALLER_NOTICES}/*")
foreach(file IN LISTS notices)
    get_filename_component(name ${file} NAME)
    if(NOT EXISTS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${name}")
        message(FATAL_ERROR "The package has no ${name} for the installer's to replace")
    endif()
    file(COPY_FILE ${file} "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${name}")
endforeach()
