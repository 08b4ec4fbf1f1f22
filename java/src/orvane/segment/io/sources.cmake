# Java sources of orvane.segment.io (the tools' shared reading and writing of pictures),
# relative to this folder's package root.
list(APPEND BPTSEG_JAVA_TOOL_SOURCES
    src/orvane/segment/io/ImageFileException.java
    src/orvane/segment/io/ImageFiles.java
    src/orvane/segment/io/NativeWarnings.java
    src/orvane/segment/io/Orientation.java
    src/orvane/segment/io/RgbImage.java
    src/orvane/segment/io/Scribbles.java
    src/orvane/segment/io/TimeLeft.java
    src/orvane/segment/io/ToolInfo.java)
