# bptseg_add_cross_build(<target> <toolchain file> <binary dir> <jni include dirs> <byproduct>...):
# the native library (and, with the tests, the digest check and the smoke
# test as programs of their own) built from the same sources in a build of
# its own with a cross compiler, for the jar.
include_guard(GLOBAL)
include(ExternalProject)

function(bptseg_add_cross_build target toolchain dir jni_dirs)
    string(REPLACE ";" "|" _jni_dirs "${jni_dirs}")
    if(NOT CMAKE_BUILD_TYPE)
        set(_type Release)
    else()
        set(_type ${CMAKE_BUILD_TYPE})
    endif()
    ExternalProject_Add(${target}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${dir}
        LIST_SEPARATOR |
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${toolchain}
            -DCMAKE_BUILD_TYPE=${_type}
            -DBPTSEG_BUILD_TESTS=OFF
            -DBPTSEG_BUILD_TOOLS=OFF
            -DBPTSEG_BUILD_BENCH=OFF
            -DBPTSEG_BUILD_JAR=OFF
            -DBPTSEG_SANITIZE=OFF
            -DBPTSEG_WERROR=${BPTSEG_WERROR}
            -DBPTSEG_BUILD_CROSS_CHECKS=${BPTSEG_BUILD_TESTS}
            -DBPTSEG_JNI_INCLUDE_DIRS=${_jni_dirs}
        INSTALL_COMMAND ""
        # The sub-build decides itself what is out of date.
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${ARGN})
endfunction()
