# The native library for Windows x86-64, cross-built from the same sources in
# a build of its own (<build>/windows) with Debian's MinGW-w64, for the jar.
# With the tests, checks of its exports and run-time needs (system DLLs only),
# and under wine64 the shipped DLL's smoke test and the equivalence digest
# check against the committed golden digests.
set(BPTSEG_WINDOWS_LIBRARY "")
if(WIN32 OR BPTSEG_WINDOWS STREQUAL "OFF")
    return()
endif()
find_program(BPTSEG_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT BPTSEG_MINGW_CXX)
    if(BPTSEG_WINDOWS STREQUAL "ON")
        message(FATAL_ERROR "bptseg: BPTSEG_WINDOWS=ON but x86_64-w64-mingw32-g++-posix is not "
            "installed (scripts/install-deps.sh --windows installs it)")
    endif()
    message(STATUS "bptseg: x86_64-w64-mingw32-g++-posix not found: the jar gets no Windows "
        "library (scripts/install-deps.sh --windows installs the cross compiler)")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cross_build.cmake)
set(_bptseg_windows_dir ${PROJECT_BINARY_DIR}/windows)
set(BPTSEG_WINDOWS_NAME bptseg-${PROJECT_VERSION}.dll)
set(BPTSEG_WINDOWS_LIBRARY ${_bptseg_windows_dir}/native/windows-x86-64/${BPTSEG_WINDOWS_NAME})
set(_bptseg_windows_digest ${_bptseg_windows_dir}/bptseg-digest-check.exe)
set(_bptseg_windows_smoke ${_bptseg_windows_dir}/bptseg-native-smoke.exe)
# The JDKs of other systems carry no Windows jni_md.h: the project's own one
# goes before the folder of the build machine's jni.h (and without the
# machine's own jni_md.h, which describes Linux: with it the DLL would export
# no JNI method at all).
get_target_property(_bptseg_host_jni_dirs bptseg_jni_headers INTERFACE_INCLUDE_DIRECTORIES)
set(_bptseg_windows_jni_dirs ${PROJECT_SOURCE_DIR}/binding/windows)
foreach(_dir ${_bptseg_host_jni_dirs})
    if(EXISTS ${_dir}/jni.h)
        list(APPEND _bptseg_windows_jni_dirs ${_dir})
    endif()
endforeach()
bptseg_add_cross_build(bptseg_windows ${PROJECT_SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake
    ${_bptseg_windows_dir} "${_bptseg_windows_jni_dirs}"
    ${BPTSEG_WINDOWS_LIBRARY} ${_bptseg_windows_digest} ${_bptseg_windows_smoke})

if(NOT BPTSEG_BUILD_TESTS)
    return()
endif()
find_program(BPTSEG_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
bptseg_add_export_check(windows-x86-64 ${BPTSEG_WINDOWS_LIBRARY} ${BPTSEG_MINGW_OBJDUMP})
add_test(NAME binding_runtime_dependencies_windows-x86-64
    COMMAND ${PROJECT_SOURCE_DIR}/binding/check_dll_deps.sh ${BPTSEG_MINGW_OBJDUMP}
        ${BPTSEG_WINDOWS_LIBRARY})

# wine64 is installed without a launcher on PATH in Debian.
find_program(BPTSEG_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(BPTSEG_WINE64 wine64)
if(NOT BPTSEG_WINE64)
    message(STATUS "bptseg: wine64 not found: the Windows library is built but not run "
        "(scripts/install-deps.sh --windows installs wine64)")
    return()
endif()
# A wine configuration of the build's own, made once by a fixture before the
# tests that run programs under wine (so that they do not race to make it).
set(_bptseg_wine_env WINEPREFIX=${_bptseg_windows_dir}/wine WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)
add_test(NAME windows_wine_prefix COMMAND ${BPTSEG_WINE64} wineboot.exe --init)
set_tests_properties(windows_wine_prefix PROPERTIES
    ENVIRONMENT "${_bptseg_wine_env}" FIXTURES_SETUP bptseg_wine TIMEOUT 300)
add_test(NAME equivalence_digests_windows-x86-64
    COMMAND ${BPTSEG_WINE64} ${_bptseg_windows_digest}
        ${PROJECT_SOURCE_DIR}/test/equivalence/golden.txt)
set_tests_properties(equivalence_digests_windows-x86-64 PROPERTIES
    ENVIRONMENT "${_bptseg_wine_env};BPTSEG_SAMPLES=${BPTSEG_PNM_SAMPLES}"
    FIXTURES_REQUIRED bptseg_wine TIMEOUT 1200)
add_test(NAME binding_native_smoke_windows-x86-64
    COMMAND ${BPTSEG_WINE64} ${_bptseg_windows_smoke} ${BPTSEG_WINDOWS_LIBRARY}
        ${PROJECT_VERSION})
set_tests_properties(binding_native_smoke_windows-x86-64 PROPERTIES
    ENVIRONMENT "${_bptseg_wine_env}" FIXTURES_REQUIRED bptseg_wine TIMEOUT 120)
