# bptseg_add_native_checks(<platform> <library> <nm> <objdump>): CTest tests
# that a shipped native library exports only the JNI entry points (the native
# methods and the load and unload hooks) and the node-update counter, and needs nothing at
# run time but glibc, at most of version BPTSEG_GLIBC_BASELINE.

# The oldest glibc the shipped libraries load on (README, Platforms): the
# newest symbol version they may need.
set(BPTSEG_GLIBC_BASELINE 2.35)

# bptseg_add_export_check(<platform> <library> <tool>): the export check alone,
# with nm for an ELF library or objdump for a Windows DLL.
function(bptseg_add_export_check platform library tool)
    add_test(NAME binding_exported_symbols_${platform}
        COMMAND ${PROJECT_SOURCE_DIR}/binding/check_exports.sh ${tool} ${library}
            "Java_orvane_segment_algorithm_[A-Za-z0-9_]+|JNI_OnLoad|JNI_OnUnload|glob_NumberOfNodeUpdated"
            Java_orvane_segment_algorithm_BptSegmenter_nativeInit
            Java_orvane_segment_algorithm_BptSegmenter_segment
            Java_orvane_segment_algorithm_BptSegmenter_finish
            Java_orvane_segment_algorithm_NativeLoader_libraryVersion
            JNI_OnLoad
            JNI_OnUnload
            glob_NumberOfNodeUpdated)
endfunction()

function(bptseg_add_native_checks platform library nm objdump)
    bptseg_add_export_check(${platform} ${library} ${nm})
    add_test(NAME binding_runtime_dependencies_${platform}
        COMMAND ${PROJECT_SOURCE_DIR}/binding/check_runtime_deps.sh ${objdump} ${library}
            ${BPTSEG_GLIBC_BASELINE})
endfunction()
