# bptseg-native-smoke: drives a shipped libbptseg.so through a stand-in JNI
# function table (see native_smoke.cpp); built beside the library, also in the
# cross builds.
add_executable(bptseg_native_smoke ${PROJECT_SOURCE_DIR}/test/binding/native_smoke.cpp)
set_target_properties(bptseg_native_smoke PROPERTIES
    OUTPUT_NAME bptseg-native-smoke
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_link_libraries(bptseg_native_smoke PRIVATE bptseg_options bptseg_jni_headers ${CMAKE_DL_LIBS})
if(WIN32)
    # Nothing from MinGW's DLLs, which wine does not have either.
    target_link_options(bptseg_native_smoke PRIVATE -static)
elseif(NOT BPTSEG_SANITIZE)
    target_link_options(bptseg_native_smoke PRIVATE -static-libstdc++ -static-libgcc)
endif()
