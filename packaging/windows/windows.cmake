# The Windows packages, built by scripts/windows: a zip whose folder runs from wherever it is
# unpacked, and a per-user installer (NSIS). Both hold the program, the Qt libraries and plugins
# it loads, the mingw-w64 C++ runtime, the licence, the third-party notices and the bill of
# materials, side by side in one folder.

# The program's own icon (the sixteen-colour 32x32 one and larger sizes) and its version.
set(DUNMARROW_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/src/ui/art/icon.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dunmarrow-editor.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${DUNMARROW_PACKAGE}.rc @ONLY)
target_sources(${DUNMARROW_PACKAGE} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${DUNMARROW_PACKAGE}.rc)

# The linker's map of the program: what it holds of the libraries it is linked with, which its
# notices name (scripts/shipping/windows.py).
target_link_options(${DUNMARROW_PACKAGE} PRIVATE
    "LINKER:-Map=${CMAKE_BINARY_DIR}/${DUNMARROW_PACKAGE}.map")

install(TARGETS ${DUNMARROW_PACKAGE} RUNTIME DESTINATION .)
foreach(module Core Gui Widgets)
    install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
# Qt looks for its plugins in these folders beside the program.
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QModernWindowsStylePlugin> DESTINATION styles)
# The compiler's runtime, which the program and Qt link to.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
        message(FATAL_ERROR "The compiler does not know where ${runtime} is")
    endif()
    install(FILES ${runtime_path} DESTINATION .)
endforeach()

# The licence, under the name a Windows user can open with a double click.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
# The notices of the parts above and the bill of materials, which scripts/windows writes into
# notices/ for the files installed above (scripts/shipping/notices.py) before it packs them.
install(DIRECTORY ${CMAKE_BINARY_DIR}/notices/ DESTINATION . OPTIONAL)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${DUNMARROW_NAME})
set(CPACK_DUNMARROW_STRIP ${CMAKE_STRIP})
# The installer carries notices and a bill of its own, which also name its own code and the
# uninstaller it writes (scripts/windows writes them into notices-installer/).
set(CPACK_DUNMARROW_INSTALLER_NOTICES ${CMAKE_BINARY_DIR}/notices-installer)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/installer-notices.cmake
    ${CMAKE_CURRENT_LIST_DIR}/strip.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/repack-zip.cmake)
# The installer (windows/NSIS.template.in): for the user who runs it, without administrator
# rights, into their own programs folder, with a Start-menu entry and an uninstaller.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME ${DUNMARROW_NAME})
set(CPACK_NSIS_DISPLAY_NAME ${DUNMARROW_NAME})
set(CPACK_NSIS_INSTALLED_ICON_NAME ${CPACK_PACKAGE_NAME}.exe)
set(CPACK_NSIS_MUI_ICON ${DUNMARROW_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${DUNMARROW_WINDOWS_ICON})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${CPACK_PACKAGE_NAME})
include(CPack)
