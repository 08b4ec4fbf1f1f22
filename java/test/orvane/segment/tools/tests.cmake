# JUnit tests of orvane.segment.tools, paths relative to java/.
list(APPEND BPTSEG_JAVA_TOOLS_TEST_SOURCES
    test/orvane/segment/tools/BatchCommandTest.java
    test/orvane/segment/tools/BatchOutputCheckTest.java
    test/orvane/segment/tools/CommandLineTest.java
    test/orvane/segment/tools/MemoryBudgetTest.java
    test/orvane/segment/tools/OrientationToolTest.java
    test/orvane/segment/tools/OutputModeTest.java
    test/orvane/segment/tools/ScribbleToleranceTest.java
    test/orvane/segment/tools/SegmentImageErrorTest.java
    test/orvane/segment/tools/SegmentImageJarTest.java
    test/orvane/segment/tools/SegmentImageOutputTest.java
    test/orvane/segment/tools/SegmentImageSampleTest.java
    test/orvane/segment/tools/TestPictures.java
    test/orvane/segment/tools/ToolRun.java
    test/orvane/segment/tools/ToolProcessTest.java
    test/orvane/segment/io/TestFiles.java

    test/orvane/segment/tools/SegmentImageProgressTest.java)
