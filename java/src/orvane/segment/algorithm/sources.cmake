# Java sources of orvane.segment.algorithm, relative to this folder's package root.
list(APPEND BPTSEG_JAVA_LIB_SOURCES
    src/orvane/segment/algorithm/AtomicFiles.java
    src/orvane/segment/algorithm/BptSegmenter.java
    src/orvane/segment/algorithm/BuildMode.java
    src/orvane/segment/algorithm/ByteMaps.java
    src/orvane/segment/algorithm/NativeLoader.java
    src/orvane/segment/algorithm/QueryMode.java
    src/orvane/segment/algorithm/TreeFiles.java
    src/orvane/segment/algorithm/package-info.java)
# Progress of init and the preview hierarchy of large photos.
list(APPEND BPTSEG_JAVA_LIB_SOURCES
    src/orvane/segment/algorithm/ProgressListener.java
    src/orvane/segment/algorithm/ProgressiveSegmenter.java
    src/orvane/segment/algorithm/PreviewScale.java)
