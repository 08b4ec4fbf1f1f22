package orvane.segment.algorithm;

import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * Runs a main class of the test jar in a fresh JVM with the same library and class path, so that
 * a case that could crash or exhaust its process fails its test instead of the whole run.
 */
final class ChildJvm {
    final int status;
    final String output;

    private ChildJvm(int status, String output) {
        this.status = status;
        this.output = output;
    }

    /** Runs main with the given JVM options and arguments; waits at most two minutes. */
    static ChildJvm run(Class<?> main, List<String> jvmOptions, String... args)
        throws IOException, InterruptedException {
        return run(main, jvmOptions, Map.of(), args);
    }

    /** The same with variables added to the child's environment. */
    static ChildJvm run(Class<?> main, List<String> jvmOptions, Map<String, String> environment,
        String... args) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Xcheck:jni");
        command.addAll(jvmOptions);
        command.add("-Dbptseg.library.path=" + System.getProperty("bptseg.library.path"));
        command.add("-Dbptseg.samples=" + System.getProperty("bptseg.samples"));
        command.add("-cp");
        command.add(codeSource(main) + File.pathSeparator + codeSource(BptSegmenter.class));
        command.add(main.getName());
        command.addAll(Arrays.asList(args));
        // The output goes to a file, so that a child that hangs cannot block the wait below.
        Path log = Files.createTempFile("bptseg-child-", ".log");
        try {
            ProcessBuilder builder = new ProcessBuilder(command);
            builder.environment().putAll(environment);
            Process process =
                builder.redirectErrorStream(true).redirectOutput(log.toFile()).start();
            process.getOutputStream().close();
            if (!process.waitFor(2, TimeUnit.MINUTES)) {
                process.destroyForcibly();
                throw new AssertionError("child JVM did not end: " + command);
            }
            String output = new String(Files.readAllBytes(log), StandardCharsets.UTF_8);
            return new ChildJvm(process.exitValue(), output);
        } finally {
            Files.deleteIfExists(log);
        }
    }

    /** Whether the output holds the given line. */
    boolean hasLine(String line) { return Arrays.asList(output.split("\n")).contains(line); }

    @Override
    public String toString() {
        return "child JVM exit status " + status + ", output:\n" + output;
    }

    private static String codeSource(Class<?> c) {
        try {
            Path path = Paths.get(c.getProtectionDomain().getCodeSource().getLocation().toURI());
            return path.toString();
        } catch (URISyntaxException e) {
            throw new IllegalStateException(e);
        }
    }
}
