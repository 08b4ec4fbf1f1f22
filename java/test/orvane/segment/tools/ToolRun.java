package orvane.segment.tools;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;

/** One in-process run of SegmentImage with its exit status and both output streams. */
final class ToolRun {
    final int status;
    final String out;
    final String err;

    private ToolRun(int status, String out, String err) {
        this.status = status;
        this.out = out;
        this.err = err;
    }

    /** A run under the name the tool finds for itself, as main would start it. */
    static ToolRun of(String... args) { return run(null, args); }

    /** A run as if started by the command program. */
    static ToolRun as(String program, String... args) { return run(program, args); }

    private static ToolRun run(String program, String... args) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        int status;
        try (PrintStream o = new PrintStream(out, true, StandardCharsets.UTF_8);
             PrintStream e = new PrintStream(err, true, StandardCharsets.UTF_8)) {
            status = program == null ? SegmentImage.run(o, e, args)
                                     : SegmentImage.runAs(program, o, e, args);
        }
        return new ToolRun(
            status, out.toString(StandardCharsets.UTF_8), err.toString(StandardCharsets.UTF_8));
    }

    /** The folder of the bundled samples. */
    static Path samples() {
        String folder = System.getProperty("bptseg.samples", System.getenv("BPTSEG_SAMPLES"));
        if (folder == null) {
            throw new IllegalStateException("set BPTSEG_SAMPLES to the samples folder");
        }
        return Path.of(folder);
    }

    @Override
    public String toString() {
        return "status " + status + "\nstdout:\n" + out + "stderr:\n" + err;
    }
}
