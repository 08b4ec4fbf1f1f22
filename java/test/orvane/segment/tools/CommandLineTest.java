package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.QueryMode;

/** The grammar both tools' command lines share, and the messages of a bad one. */
class CommandLineTest {
    /** A command line with one flag, one value and one request: what they saw, then the files. */
    private static List<String> parse(List<String> seen, String... args) throws ToolException {
        CommandLine line = new CommandLine("tool");
        line.flag(() -> seen.add("flag"), "-f", "--flag")
            .value((v, option) -> seen.add(option + "=" + line.positive(v, option)), "--count")
            .request(() -> seen.add("help"), "--help");
        for (Path file : line.parse(args)) {
            seen.add(file.toString());
        }
        return seen;
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|',
        value =
            {
                "a -f b --count 3 c | flag --count=3 a b c",
                "-- -f --count | -f --count",
                "- -f | flag -",
                "a --help --bogus | help a",
                "--flag --help -f | flag help",
            })
    void
    readsFlagsValuesFilesAndRequests(String args, String seen) throws ToolException {
        assertEquals(List.of(seen.split(" ")), parse(new ArrayList<>(), args.split(" ")));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|',
        value =
            {
                "a --bogus | unknown option --bogus (try tool --help)",
                "a --count | option --count needs a value (try tool --help)",
                "--count 0 | option --count needs a whole number of at least 1, not '0' (try tool --help)",
                "--count x | option --count needs a whole number of at least 1, not 'x' (try tool --help)",
            })
    void
    refusesBadCommandLines(String args, String message) {
        ToolException e =
            assertThrows(ToolException.class, () -> parse(new ArrayList<>(), args.split(" ")));
        assertEquals(message, e.getMessage());
        assertEquals(ToolException.USAGE, e.status());
    }

    @Test
    void bothToolsParseThroughIt() throws ToolException {
        Options one = Options.parse("seg", "img.png", "--repeat", "2", "s.png", "-o", "out");
        assertEquals(List.of(Path.of("s.png")), one.scribbles);
        assertEquals(2, one.repeat);
        assertEquals(Path.of("out"), one.outDir);
        BatchOptions batch = BatchOptions.parse("imgs", "--shard", "2/3", "s", "out", "--redo");
        assertEquals(List.of(Path.of("s")), batch.scribbles);
        assertEquals(2, batch.shard);
        assertEquals(3, batch.shards);
        assertEquals(true, batch.redo);
        ToolException e = assertThrows(
            ToolException.class, () -> BatchOptions.parse("imgs", "s", "out", "--memory", "lots"));
        assertEquals(ToolException.USAGE, e.status());
    }

    @Test
    void bothToolsTakeTheBuildMode() throws ToolException {
        assertEquals(BuildMode.EXACT, Options.parse("seg", "img.png", "s.png").common.build);
        assertEquals(BuildMode.FAST,
            Options.parse("seg", "img.png", "--build", "fast", "s.png").common.build);
        assertEquals(
            BuildMode.FAST, BatchOptions.parse("imgs", "s", "out", "--build", "Fast").common.build);
        ToolException e = assertThrows(
            ToolException.class, () -> Options.parse("seg", "img.png", "s.png", "--build", "slow"));
        assertEquals(ToolException.USAGE, e.status());
        assertTrue(e.getMessage().contains("takes exact or fast"), e.getMessage());
    }

    @Test
    void bothToolsTakeTheQueryMode() throws ToolException {
        assertEquals(QueryMode.EXACT, Options.parse("seg", "img.png", "s.png").common.query);
        assertEquals(QueryMode.REFINED,
            Options.parse("seg", "img.png", "--query", "refined", "s.png").common.query);
        assertEquals(QueryMode.EXACT,
            BatchOptions.parse("imgs", "s", "out", "--query", "exact").common.query);
        assertEquals(QueryMode.REFINED,
            BatchOptions.parse("imgs", "s", "out", "--query", "REFINED").common.query);
        ToolException e = assertThrows(
            ToolException.class, () -> Options.parse("seg", "img.png", "--query", "fast"));
        assertEquals(ToolException.USAGE, e.status());
        assertTrue(e.getMessage().contains("exact or refined"), e.getMessage());
    }
}
