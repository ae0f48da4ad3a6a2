# Installs the build into a fresh prefix and checks what a desktop needs: the
# program, the libraries it finds beside it, a valid desktop entry and the icon.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

foreach(f bin/orbelin share/applications/orbelin.desktop share/icons/hicolor/scalable/apps/orbelin.svg)
    if(NOT EXISTS "${PREFIX}/${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

if(VALIDATE)
    execute_process(COMMAND "${VALIDATE}" "${PREFIX}/share/applications/orbelin.desktop"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "installed desktop entry is not valid:\n${out}")
    endif()
endif()

# The installed program must find the installed libraries, not the build's.
execute_process(COMMAND ldd "${PREFIX}/bin/orbelin" OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR libs MATCHES "not found")
    message(FATAL_ERROR "the installed program does not find its libraries:\n${libs}")
endif()
foreach(lib liborbelin_app liborbelin_platform)
    if(NOT libs MATCHES "${lib}[^\n]*=> ${PREFIX}/")
        message(FATAL_ERROR "${lib} is not taken from the install prefix:\n${libs}")
    endif()
endforeach()
