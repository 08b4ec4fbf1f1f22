# JUnit tests of orvane.segment.io, paths relative to java/.
list(APPEND BPTSEG_JAVA_IO_TEST_SOURCES
    test/orvane/segment/io/ImageFilesTest.java
    test/orvane/segment/io/ImageReadChecksTest.java
    test/orvane/segment/io/LossyScribblesTest.java
    test/orvane/segment/io/OrientationTest.java
    test/orvane/segment/io/ScribblesTest.java
    test/orvane/segment/io/TestFiles.java
    test/orvane/segment/io/TimeLeftTest.java)
