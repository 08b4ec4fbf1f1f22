# Java sources of orvane.segment.gui, relative to this folder's package root.
list(APPEND BPTSEG_JAVA_GUI_SOURCES
    src/orvane/segment/gui/ImageCanvas.java
    src/orvane/segment/gui/ImageDocument.java
    src/orvane/segment/gui/MaskOverlay.java
    src/orvane/segment/gui/NativeSegmenter.java
    src/orvane/segment/gui/ScribbleCanvas.java
    src/orvane/segment/gui/ScribbleImport.java
    src/orvane/segment/gui/ScribbleTool.java
    src/orvane/segment/gui/ScriptedRun.java
    src/orvane/segment/gui/SegmentResult.java
    src/orvane/segment/gui/SegmentationSession.java
    src/orvane/segment/gui/Segmenter.java
    src/orvane/segment/gui/StatusBar.java
    src/orvane/segment/gui/Stroke.java
    src/orvane/segment/gui/StrokeBuilder.java
    src/orvane/segment/gui/StrokeHistory.java
    src/orvane/segment/gui/StrokeKind.java
    src/orvane/segment/gui/ToolOptions.java
    src/orvane/segment/gui/ToolWindow.java)
