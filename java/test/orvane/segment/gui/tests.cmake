# JUnit tests of orvane.segment.gui, paths relative to java/.
bptseg_add_java_tests(gui
    test/orvane/segment/gui/ImageDocumentTest.java
    test/orvane/segment/gui/ImageCanvasStrokeTest.java
    test/orvane/segment/gui/MaskOverlayTest.java
    test/orvane/segment/gui/NativeSessionTest.java
    test/orvane/segment/gui/ScribbleCanvasTest.java
    test/orvane/segment/gui/ScribbleImportTest.java
    test/orvane/segment/gui/ScribbleToolSmokeTest.java
    test/orvane/segment/gui/SegmentationSessionTest.java
    test/orvane/segment/gui/StatusBarTest.java
    test/orvane/segment/gui/StrokeHistoryTest.java
    test/orvane/segment/gui/ToolOptionsTest.java
    test/orvane/segment/io/TestFiles.java)

# The smoke test starts the real window, so it runs on a virtual display, in a
# run of its own, and is skipped (exit 77) where none can be started.
get_target_property(_bptseg_gui_tests_jar bptseg_gui_tests JAR_FILE)
add_test(NAME java_gui_smoke
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/test/orvane/segment/gui/run_smoke.sh
        ${Java_JAVA_EXECUTABLE}
        -Dbptseg.library.path=$<TARGET_FILE:bptseg>
        -Dbptseg.samples=${PROJECT_SOURCE_DIR}/samples
        -Dbptseg.jar=${BPTSEG_JAR}
        -Dbptseg.tools.jar=${BPTSEG_TOOLS_JAR}
        -Dbptseg.smoke.out=${CMAKE_CURRENT_BINARY_DIR}/gui-smoke
        -jar ${BPTSEG_JUNIT_PLATFORM_CONSOLE_STANDALONE_JAR}
        --disable-banner --fail-if-no-tests --details=tree
        --class-path ${_bptseg_gui_tests_jar}:${BPTSEG_TOOLS_JAR}:${BPTSEG_JAR}
        --select-class orvane.segment.gui.ScribbleToolSmokeTest
        --include-tag standalone)
set_tests_properties(java_gui_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
