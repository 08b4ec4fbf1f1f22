# Java sources of orvane.segment.algorithm, relative to this folder's package root.
