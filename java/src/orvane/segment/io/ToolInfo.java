package orvane.segment.io;

import orvane.segment.algorithm.BptSegmenter;

/** The name under which a tool was started and the version of the library it runs on. */
public final class ToolInfo {
    /** System property through which a launcher names the command the user typed. */
    public static final String PROGRAM_PROPERTY = "bptseg.program";

    private ToolInfo() {}

    /**
     * The command the user typed to start the tool, for its usage lines: the launcher's name when
     * it set {@link #PROGRAM_PROPERTY}, else the {@code java} command line that started it.
     *
     * @param mainClass the tool's main class, for a start through the class path
     * @return for instance "./bptseg segment" or "java -jar bptseg-tools.jar"
     */
    public static String program(String mainClass) {
        String named = System.getProperty(PROGRAM_PROPERTY);
        if (named != null && !named.isBlank()) {
            return named;
        }
        // What the virtual machine was asked to run: the jar of "java -jar", or the main class.
        String command = System.getProperty("sun.java.command", "").trim();
        String first = command.isEmpty() ? "" : command.split(" ", 2)[0];
        if (first.endsWith(".jar")) {
            return "java -jar " + first;
        }
        String classPath = System.getProperty("java.class.path", "");
        return "java " + (classPath.isEmpty() ? "" : "-cp " + classPath + " ") + mainClass;
    }

    /**
     * The library's version, from its jar's manifest.
     *
     * @return the version, or "unknown" when the classes do not come from a versioned jar
     */
    public static String version() {
        Package library = BptSegmenter.class.getPackage();
        String version = library == null ? null : library.getImplementationVersion();
        return version == null || version.isBlank() ? "unknown" : version;
    }
}
