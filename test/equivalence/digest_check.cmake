# bptseg-digest-check: the equivalence digests as a program of its own, with
# the samples read from PNM files, so that a cross build without GoogleTest or
# libpng checks its results against the same golden file.
set(_bptseg_eq ${PROJECT_SOURCE_DIR}/test/equivalence)
add_executable(bptseg_digest_check
    ${_bptseg_eq}/digest_check.cpp
    ${_bptseg_eq}/equivalence_cases.cpp
    ${_bptseg_eq}/pipeline_digest.cpp
    ${_bptseg_eq}/golden_file.cpp
    ${_bptseg_eq}/golden_compare.cpp
    ${_bptseg_eq}/pnm_image.cpp
    ${PROJECT_SOURCE_DIR}/test/common/synthetic_images.cpp)
set_target_properties(bptseg_digest_check PROPERTIES
    OUTPUT_NAME bptseg-digest-check
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_include_directories(bptseg_digest_check PRIVATE ${PROJECT_SOURCE_DIR}/tools/common
    ${PROJECT_SOURCE_DIR}/test/common)
target_link_libraries(bptseg_digest_check PRIVATE bptseg_core)
if(WIN32)
    # Nothing from MinGW's DLLs, which wine does not have either.
    target_link_options(bptseg_digest_check PRIVATE -static)
elseif(NOT BPTSEG_SANITIZE)
    target_link_options(bptseg_digest_check PRIVATE -static-libstdc++ -static-libgcc)
endif()
