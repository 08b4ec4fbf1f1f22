package orvane.segment.tools;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;

/**
 * The command-line grammar the tools share: options and file names in any order, "--" ending
 * the options, "-" a file name, an option's value in the next argument. Each tool registers
 * its options here; {@link CommonOptions} registers those every tool takes.
 */
final class CommandLine {
    /** Takes an option's value; the option is passed as typed, for the messages. */
    @FunctionalInterface
    interface Value {
        void take(String value, String option) throws ToolException;
    }

    private final String program;
    private final Map<String, Runnable> flags = new HashMap<>();
    private final Map<String, Runnable> requests = new HashMap<>();
    private final Map<String, Value> values = new HashMap<>();

    CommandLine(String program) { this.program = program; }

    /** An option without a value. */
    CommandLine flag(Runnable set, String... names) {
        for (String name : names) {
            flags.put(name, set);
        }
        return this;
    }

    /** An option that asks for something else than the work (help, version): parsing ends. */
    CommandLine request(Runnable set, String... names) {
        for (String name : names) {
            requests.put(name, set);
        }
        return this;
    }

    /** An option with a value. */
    CommandLine value(Value take, String... names) {
        for (String name : names) {
            values.put(name, take);
        }
        return this;
    }

    /**
     * Reads the arguments and returns the file names among them, in order; stops at the first
     * request option, returning the file names seen so far.
     */
    List<Path> parse(String... args) throws ToolException {
        List<Path> files = new ArrayList<>();
        boolean onlyFiles = false;
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            if (onlyFiles || arg.equals("-") || !arg.startsWith("-")) {
                files.add(Path.of(arg));
            } else if (arg.equals("--")) {
                onlyFiles = true;
            } else if (requests.containsKey(arg)) {
                requests.get(arg).run();
                return files;
            } else if (flags.containsKey(arg)) {
                flags.get(arg).run();
            } else if (values.containsKey(arg)) {
                if (++i >= args.length) {
                    throw usage("option " + arg + " needs a value");
                }
                values.get(arg).take(args[i], arg);
            } else {
                throw usage("unknown option " + arg);
            }
        }
        return files;
    }

    /** A bad command line: the message and where help is. */
    ToolException usage(String message) {
        return new ToolException(message + " (try " + program + " --help)", ToolException.USAGE);
    }

    /** A whole number of at least 1. */
    int positive(String text, String option) throws ToolException {
        try {
            int n = Integer.parseInt(text);
            if (n >= 1) {
                return n;
            }
        } catch (NumberFormatException e) {
            // reported below with the option's name
        }
        throw usage("option " + option + " needs a whole number of at least 1, not '" + text + "'");
    }

    /** A whole number from min to max. */
    int inRange(String text, String option, int min, int max) throws ToolException {
        try {
            int n = Integer.parseInt(text);
            if (n >= min && n <= max) {
                return n;
            }
        } catch (NumberFormatException e) {
            // reported below with the option's name
        }
        throw usage("option " + option + " needs a whole number from " + min + " to " + max
            + ", not '" + text + "'");
    }

    /** A size such as 800m, 6g, 6G, 1024k or a plain number of bytes. */
    long size(String text, String option) throws ToolException {
        String t = text.trim().toLowerCase(Locale.ROOT);
        long unit = 1;
        if (t.endsWith("b")) {
            t = t.substring(0, t.length() - 1);
        }
        if (!t.isEmpty()) {
            char last = t.charAt(t.length() - 1);
            int power = "kmgt".indexOf(last);
            if (power >= 0) {
                unit = 1L << (10 * (power + 1));
                t = t.substring(0, t.length() - 1);
            }
        }
        try {
            double amount = Double.parseDouble(t);
            if (amount > 0 && amount * unit < Long.MAX_VALUE / 2) {
                return (long) (amount * unit);
            }
        } catch (NumberFormatException e) {
            // reported below
        }
        throw usage("option " + option + " needs a size such as 800m or 6g, not '" + text + "'");
    }
}
