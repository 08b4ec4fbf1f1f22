package orvane.segment.gui;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Deque;
import java.util.List;

/**
 * The edits made on one image, with undo and redo. An edit adds one or more strokes (a painted
 * stroke, or all strokes of an imported scribble file) or clears everything; clearing is itself an
 * edit, so it can be undone. Any new edit drops the redo list.
 */
public final class StrokeHistory {
    /** One undoable step: the strokes it adds, or null for "clear all". */
    private static final class Edit {
        final List<Stroke> strokes;

        Edit(List<Stroke> strokes) { this.strokes = strokes; }

        boolean clears() { return strokes == null; }
    }

    private final List<Edit> done = new ArrayList<>();
    private final Deque<Edit> undone = new ArrayDeque<>();

    public void add(Stroke stroke) { addAll(List.of(stroke)); }

    /** Adds the strokes as one edit; an empty list changes nothing. */
    public void addAll(List<Stroke> strokes) {
        if (strokes.isEmpty()) {
            return;
        }
        push(new Edit(List.copyOf(strokes)));
    }

    /** Removes every visible stroke, as one undoable edit; does nothing when none is visible. */
    public void clear() {
        if (visibleStrokes().isEmpty()) {
            return;
        }
        push(new Edit(null));
    }

    public boolean canUndo() { return !done.isEmpty(); }

    public boolean canRedo() { return !undone.isEmpty(); }

    /** Takes back the latest edit; returns false when there is none. */
    public boolean undo() {
        if (done.isEmpty()) {
            return false;
        }
        undone.push(done.remove(done.size() - 1));
        return true;
    }

    /** Makes the latest undone edit again; returns false when there is none. */
    public boolean redo() {
        if (undone.isEmpty()) {
            return false;
        }
        done.add(undone.pop());
        return true;
    }

    /** The strokes that make up the scribbles now, oldest first (later strokes paint over). */
    public List<Stroke> visibleStrokes() {
        int start = done.size();
        while (start > 0 && !done.get(start - 1).clears()) {
            start--;
        }
        List<Stroke> strokes = new ArrayList<>();
        for (Edit edit : done.subList(start, done.size())) {
            strokes.addAll(edit.strokes);
        }
        return Collections.unmodifiableList(strokes);
    }

    private void push(Edit edit) {
        done.add(edit);
        undone.clear();
    }
}
