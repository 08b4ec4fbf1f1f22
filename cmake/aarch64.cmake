# The native library for Linux aarch64, cross-built from the same sources in a
# build of its own (<build>/aarch64) with Debian's cross compiler, for the jar.
# With the tests, the same checks of its exports and run-time needs as the
# build machine's library, and under qemu's user-mode emulation the shipped
# library's smoke test and the equivalence digest check against the committed
# golden digests.
set(BPTSEG_AARCH64_LIBRARY "")
if(BPTSEG_PLATFORM STREQUAL "linux-aarch64" OR BPTSEG_AARCH64 STREQUAL "OFF")
    return()
endif()
find_program(BPTSEG_AARCH64_CXX aarch64-linux-gnu-g++)
if(NOT BPTSEG_AARCH64_CXX)
    if(BPTSEG_AARCH64 STREQUAL "ON")
        message(FATAL_ERROR "bptseg: BPTSEG_AARCH64=ON but aarch64-linux-gnu-g++ is not installed "
            "(scripts/install-deps.sh --cross installs it)")
    endif()
    message(WARNING "bptseg: aarch64-linux-gnu-g++ not found: the jar gets the ${BPTSEG_PLATFORM} "
        "library only (scripts/install-deps.sh --cross installs the cross compiler)")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cross_build.cmake)
set(_bptseg_aarch64_dir ${PROJECT_BINARY_DIR}/aarch64)
set(BPTSEG_AARCH64_LIBRARY ${_bptseg_aarch64_dir}/native/linux-aarch64/${BPTSEG_NATIVE_NAME})
set(_bptseg_aarch64_digest ${_bptseg_aarch64_dir}/bptseg-digest-check)
set(_bptseg_aarch64_smoke ${_bptseg_aarch64_dir}/bptseg-native-smoke)
# On Linux the build machine's JNI headers describe the same interface for
# every processor.
get_target_property(_bptseg_jni_dirs bptseg_jni_headers INTERFACE_INCLUDE_DIRECTORIES)
bptseg_add_cross_build(bptseg_aarch64 ${PROJECT_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
    ${_bptseg_aarch64_dir} "${_bptseg_jni_dirs}"
    ${BPTSEG_AARCH64_LIBRARY} ${_bptseg_aarch64_digest} ${_bptseg_aarch64_smoke})

if(NOT BPTSEG_BUILD_TESTS)
    return()
endif()
find_program(BPTSEG_AARCH64_NM aarch64-linux-gnu-nm REQUIRED)
find_program(BPTSEG_AARCH64_OBJDUMP aarch64-linux-gnu-objdump REQUIRED)
bptseg_add_native_checks(linux-aarch64 ${BPTSEG_AARCH64_LIBRARY}
    ${BPTSEG_AARCH64_NM} ${BPTSEG_AARCH64_OBJDUMP})

# aarch64 compilers fuse multiplies and adds unless told not to, which changes
# the rounding of the costs; the library must hold no fused instruction.
add_test(NAME binding_no_fused_multiply_add_linux-aarch64
    COMMAND bash -c "! \"$0\" -d \"$1\" | grep -E '\\sf(n)?m(add|sub)\\s'"
        ${BPTSEG_AARCH64_OBJDUMP} ${BPTSEG_AARCH64_LIBRARY})

find_program(BPTSEG_QEMU_AARCH64 qemu-aarch64)
if(NOT BPTSEG_QEMU_AARCH64)
    message(WARNING "bptseg: qemu-aarch64 not found: the aarch64 library is built but its "
        "digests are not checked (scripts/install-deps.sh --cross installs qemu-user)")
    return()
endif()
add_test(NAME equivalence_digests_linux-aarch64
    COMMAND ${BPTSEG_QEMU_AARCH64} -L /usr/aarch64-linux-gnu ${_bptseg_aarch64_digest}
        ${PROJECT_SOURCE_DIR}/test/equivalence/golden.txt)
set_tests_properties(equivalence_digests_linux-aarch64 PROPERTIES
    ENVIRONMENT "BPTSEG_SAMPLES=${BPTSEG_PNM_SAMPLES}"
    TIMEOUT 1200)
add_test(NAME binding_native_smoke_linux-aarch64
    COMMAND ${BPTSEG_QEMU_AARCH64} -L /usr/aarch64-linux-gnu ${_bptseg_aarch64_smoke}
        ${BPTSEG_AARCH64_LIBRARY} ${PROJECT_VERSION})
