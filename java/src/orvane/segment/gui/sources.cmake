# Java sources of orvane.segment.gui, relative to this folder's package root.
