# JUnit 5 tests of orvane.segment.algorithm, paths relative to java/.
bptseg_add_java_tests(algorithm
    test/orvane/segment/algorithm/SegmenterApiTest.java
    test/orvane/segment/algorithm/SaveTreeTargetTest.java
    test/orvane/segment/algorithm/TestPhotos.java
    test/orvane/segment/algorithm/ChildJvm.java
    test/orvane/segment/algorithm/BptSegmenterOutOfMemoryTest.java
    test/orvane/segment/algorithm/BptSegmenterSubclassTest.java
    test/orvane/segment/algorithm/ByteMapsTest.java
    test/orvane/segment/algorithm/BptSegmenterLifecycleTest.java
    test/orvane/segment/algorithm/BptSegmenterValidationTest.java
    test/orvane/segment/algorithm/BptSegmenterFailureTest.java
    test/orvane/segment/algorithm/BptSegmenterReuseTest.java
    test/orvane/segment/algorithm/BptSegmenterThreadsTest.java
    test/orvane/segment/algorithm/BptSegmenterSamplesTest.java
    test/orvane/segment/algorithm/BptSegmenterQueryModeTest.java
    test/orvane/segment/algorithm/BptSegmenterTreeFileTest.java
    test/orvane/segment/algorithm/BptSegmenterBuildModeTest.java
    test/orvane/segment/algorithm/BptSegmenterCollectorTest.java
    test/orvane/segment/algorithm/StandaloneLoadingTest.java
    test/orvane/segment/algorithm/MissingLibraryTest.java
    test/orvane/segment/algorithm/ThreadsPropertyTest.java
    test/orvane/segment/algorithm/ForeignVersionTest.java
    test/orvane/segment/algorithm/NativeLoaderTest.java
    test/orvane/segment/algorithm/BptSegmenterProgressTest.java
    test/orvane/segment/algorithm/NativeMemoryProbe.java
    test/orvane/segment/algorithm/BptSegmenterNativeMemoryTest.java
    test/orvane/segment/algorithm/BptSegmenterCleanerTest.java)

# The jar alone: no explicit library path, a java.library.path without the
# library, and a folder of its own for the extracted copy.
set(_bptseg_standalone_dir ${CMAKE_CURRENT_BINARY_DIR}/standalone-loading)
bptseg_add_java_test_run(java_algorithm_standalone algorithm
    JVM_ARGS -Djava.library.path=${_bptseg_standalone_dir}
        -Dbptseg.library.tmpdir=${_bptseg_standalone_dir}
        -Djava.awt.headless=true
    SELECT --select-class orvane.segment.algorithm.StandaloneLoadingTest
    FILTER --include-tag standalone)

# The classes without the native library, and an explicit path that names no
# file: loading must fail with a message listing every place tried, fail again
# when retried, and succeed from the file the test then names.
bptseg_add_java_test_run(java_algorithm_missing_library algorithm
    CLASS_PATH ${BPTSEG_CLASSES_JAR}
    JVM_ARGS -Dbptseg.library.path=${_bptseg_standalone_dir}/absent/libbptseg.so
        -Djava.library.path=${_bptseg_standalone_dir}
        -Dbptseg.test.good.library=$<TARGET_FILE:bptseg>
        -Djava.awt.headless=true
    SELECT --select-class orvane.segment.algorithm.MissingLibraryTest
    FILTER --include-tag standalone)

# A libbptseg.so of another version first in line, named by the property or
# found on java.library.path: refused, naming both versions.
foreach(_first property library_path)
    if(_first STREQUAL "property")
        set(_where bptseg.library.path=$<TARGET_FILE:bptseg_fake_version>)
        set(_args -D${_where} -Djava.library.path=${_bptseg_standalone_dir})
    else()
        set(_where java.library.path=$<TARGET_FILE_DIR:bptseg_fake_version>)
        set(_args -D${_where})
    endif()
    bptseg_add_java_test_run(java_algorithm_foreign_version_${_first} algorithm
        JVM_ARGS ${_args}
            -Dbptseg.test.refused.from=${_where}
            -Dbptseg.test.good.library=$<TARGET_FILE:bptseg>
            -Djava.awt.headless=true
        SELECT --select-class orvane.segment.algorithm.ForeignVersionTest
        FILTER --include-tag standalone)
endforeach()

# The thread count given as a system property when the class loads.
bptseg_add_java_test_run(java_algorithm_threads_property algorithm
    JVM_ARGS ${BPTSEG_JAVA_TEST_JVM_ARGS} -Dbptseg.threads=3
    SELECT --select-class orvane.segment.algorithm.ThreadsPropertyTest
    FILTER --include-tag standalone)

# The usage example of ProgressiveSegmenter as the generated javadoc shows it.
add_test(NAME java_algorithm_javadoc_example
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/test/orvane/segment/algorithm/check_javadoc_example.sh
        ${CMAKE_CURRENT_BINARY_DIR}/javadoc)
