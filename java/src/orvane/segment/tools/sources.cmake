# Java sources of orvane.segment.tools, relative to this folder's package root.
