package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Collection;
import orvane.segment.algorithm.AtomicFiles;

/**
 * Checks, before any work starts, that the results may be written where they are to go: no
 * output is one of the inputs, none is anything but a regular file where it already exists, and
 * the folder for them can take new files. Every refusal is a {@link ToolException} with one line
 * naming the path, and nothing has been written by then.
 */
final class OutputPaths {
    private OutputPaths() {}

    /**
     * Checks the folder and every output file.
     *
     * @param folder where the outputs go; created later if missing
     * @param outputs the files the tool will write
     * @param inputs the files the tool reads; none of them may be overwritten
     */
    static void check(Path folder, Collection<Path> outputs, Collection<Path> inputs)
        throws ToolException {
        checkFolder(folder);
        for (Path output : outputs) {
            checkFile(output, inputs, "choose another output folder (-o)");
        }
    }

    /**
     * Checks that new files can be made in the folder: it is a folder (or can be created under
     * the nearest folder that exists) and a file can really be created there. The probe file is
     * removed at once; permission bits alone are not trusted, since they do not bind root and say
     * nothing of a read-only mount.
     */
    static void checkFolder(Path folder) throws ToolException {
        Path existing = folder.toAbsolutePath();
        while (!Files.exists(existing)) {
            existing = existing.getParent();
            if (existing == null) {
                throw new ToolException(folder + ": no part of the output folder's path exists");
            }
        }
        if (!Files.isDirectory(existing)) {
            throw new ToolException(
                folder + ": cannot be the output folder: " + existing + " is a file, not a folder");
        }
        try {
            Files.delete(Files.createTempFile(existing, ".bptseg-", ".probe"));
        } catch (IOException | SecurityException e) {
            throw new ToolException(folder + ": cannot write to the output folder" + reason(e));
        }
    }

    /**
     * Checks that file may be written: it is none of the inputs (compared as files on disk, so
     * that another name, a link or a relative path of an input is caught) and, if it exists, it
     * is a regular file this process may replace.
     *
     * @param remedy what the user can do when the output is an input, for the message
     */
    static void checkFile(Path file, Collection<Path> inputs, String remedy) throws ToolException {
        if (!Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            return;
        }
        for (Path input : inputs) {
            if (sameFile(file, input)) {
                throw new ToolException(
                    file + ": this output would overwrite the input " + input + "; " + remedy);
            }
        }
        if (!Files.isRegularFile(file)) {
            String what = Files.isDirectory(file) ? "a folder" : "not a regular file";
            throw new ToolException(
                file + ": an output goes here, but this is " + what + "; it is not replaced");
        }
        if (!Files.isWritable(file)) {
            throw new ToolException(file + ": an output goes here, but the file cannot be written");
        }
    }

    private static boolean sameFile(Path a, Path b) throws ToolException {
        try {
            return Files.isSameFile(a, b);
        } catch (NoSuchFileException e) {
            return false; // an input that is gone is refused by its reader
        } catch (IOException e) {
            throw new ToolException(a + ": cannot compare with the input " + b + reason(e));
        }
    }

    private static String reason(Exception e) {
        if (e instanceof FileSystemException && ((FileSystemException) e).getReason() != null) {
            return " (" + ((FileSystemException) e).getReason() + ")";
        }
        return e.getMessage() == null ? "" : " (" + e.getMessage() + ")";
    }

    /**
     * Writes a file under a temporary name beside it, then renames it; a failure names the file
     * (not the temporary one) and why.
     */
    static void writeAtomically(Path target, AtomicFiles.Content<IOException> writer)
        throws IOException {
        Path[] temp = new Path[1];
        try {
            AtomicFiles.write(target, file -> {
                temp[0] = file;
                writer.writeTo(file);
            });
        } catch (IOException e) {
            String why = e.getMessage() == null ? e.toString() : e.getMessage();
            if (temp[0] != null) {
                why = why.replace(temp[0].toString(), target.toString());
            }
            throw new IOException(
                why.startsWith(target.toString()) ? why : target + ": cannot be written: " + why,
                e);
        }
    }

    /** The message of a failed write of file, naming the file once. */
    static String cannotWrite(Path file, IOException e) {
        String why = e.getMessage() == null ? e.toString() : e.getMessage();
        return why.contains(file.toString()) ? why : file + ": cannot be written: " + why;
    }
}
