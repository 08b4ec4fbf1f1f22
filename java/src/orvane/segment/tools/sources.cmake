# Java sources of orvane.segment.tools, relative to this folder's package root.
list(APPEND BPTSEG_JAVA_TOOL_SOURCES
    src/orvane/segment/tools/BatchCommand.java
    src/orvane/segment/tools/BatchFiles.java
    src/orvane/segment/tools/BatchJob.java
    src/orvane/segment/tools/BatchOptions.java
    src/orvane/segment/tools/BatchOutputs.java
    src/orvane/segment/tools/BatchPlan.java
    src/orvane/segment/tools/BatchRow.java
    src/orvane/segment/tools/CommandLine.java
    src/orvane/segment/tools/CommonOptions.java
    src/orvane/segment/tools/MaskScore.java
    src/orvane/segment/tools/MemoryBudget.java
    src/orvane/segment/tools/Options.java
    src/orvane/segment/tools/OutputNames.java
    src/orvane/segment/tools/OutputPaths.java
    src/orvane/segment/tools/QueryLoop.java
    src/orvane/segment/tools/SegmentImage.java
    src/orvane/segment/tools/Timings.java
    src/orvane/segment/tools/ToolException.java)
# Progress of init on standard error, and a clean stop on Ctrl+C.
list(APPEND BPTSEG_JAVA_TOOL_SOURCES
    src/orvane/segment/tools/InitProgress.java
    src/orvane/segment/tools/Interruption.java)
