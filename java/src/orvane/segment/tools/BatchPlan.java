package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.TreeMap;
import orvane.segment.algorithm.QueryMode;

/**
 * What a batch does: the photos of the image folder in file-name order (this shard's slice of
 * them), and for each the files of the same name in the scribble and truth folders.
 */
final class BatchPlan {
    /** Extensions of the files taken as pictures; everything else in a folder is ignored. */
    private static final List<String> PICTURES = List.of("png", "jpg", "jpeg", "bmp", "gif");

    /** One photo of the batch with the files that go with it (null where a folder lacks one). */
    static final class Photo {
        final String name; // file name without extension
        final Path image;
        final List<Path> scribbles; // one per scribble folder, null where missing
        final Path truth;

        Photo(String name, Path image, List<Path> scribbles, Path truth) {
            this.name = name;
            this.image = image;
            this.scribbles = scribbles;
            this.truth = truth;
        }
    }

    /** Output subfolder names, one per scribble folder. */
    final List<String> sets;
    /** This shard's photos, in file-name order. */
    final List<Photo> photos;
    /** Photos in all shards together. */
    final int total;

    /** How every scribble map is answered (--query). */
    final QueryMode query;

    private BatchPlan(List<String> sets, List<Photo> photos, int total, QueryMode query) {
        this.query = query;
        this.sets = sets;
        this.photos = photos;
        this.total = total;
    }

    static BatchPlan of(BatchOptions options) throws ToolException {
        List<String> sets = setNames(options.scribbles);
        Map<String, Path> images = pictures(options.images, "image");
        List<Map<String, Path>> scribbles = new ArrayList<>();
        for (Path folder : options.scribbles) {
            scribbles.add(pictures(folder, "scribble"));
        }
        Map<String, Path> truth =
            options.truth == null ? Map.of() : pictures(options.truth, "truth");
        List<String> names = new ArrayList<>(images.keySet());
        List<Photo> photos = new ArrayList<>();
        for (String name : slice(names, options.shard, options.shards)) {
            List<Path> mine = new ArrayList<>();
            for (Map<String, Path> set : scribbles) {
                mine.add(set.get(name));
            }
            photos.add(new Photo(name, images.get(name), mine, truth.get(name)));
        }
        return new BatchPlan(sets, photos, names.size(), options.common.query);
    }

    /**
     * The K-th (1-based) of N contiguous slices of a list, as equal as whole items allow:
     * items floor(size (K - 1) / N) up to floor(size K / N). Every item falls in exactly one
     * slice, and the slices depend only on the list, K and N.
     */
    static <T> List<T> slice(List<T> items, int k, int n) {
        int from = (int) ((long) items.size() * (k - 1) / n);
        int to = (int) ((long) items.size() * k / n);
        return items.subList(from, to);
    }

    /** Each scribble folder's output subfolder: its own name, which must be unique. */
    private static List<String> setNames(List<Path> folders) throws ToolException {
        List<String> names = new ArrayList<>();
        Map<String, Path> seen = new HashMap<>();
        for (Path folder : folders) {
            Path last = folder.toAbsolutePath().normalize().getFileName();
            String name = last == null ? "scribbles" : last.toString();
            Path before = seen.putIfAbsent(name, folder);
            if (before != null) {
                throw new ToolException("scribble folders " + before + " and " + folder
                        + " have the same name '" + name + "', which names their output folder",
                    ToolException.USAGE);
            }
            names.add(name);
        }
        return names;
    }

    /** The pictures of a folder by file name without extension, sorted by that name. */
    static Map<String, Path> pictures(Path folder, String what) throws ToolException {
        if (!Files.isDirectory(folder)) {
            throw new ToolException(
                what + " folder " + folder + " is not a folder", ToolException.USAGE);
        }
        Map<String, Path> byName = new TreeMap<>();
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder)) {
            for (Path entry : entries) {
                String file = entry.getFileName().toString();
                int dot = file.lastIndexOf('.');
                if (file.startsWith(".") || dot <= 0 || !Files.isRegularFile(entry)
                    || !PICTURES.contains(file.substring(dot + 1).toLowerCase(Locale.ROOT))) {
                    continue;
                }
                String name = file.substring(0, dot);
                Path other = byName.putIfAbsent(name, entry);
                if (other != null) {
                    throw new ToolException(what + " folder " + folder + " holds both "
                        + other.getFileName() + " and " + file + ": which one is '" + name + "'?");
                }
            }
        } catch (IOException e) {
            throw new ToolException(what + " folder " + folder + " cannot be listed: " + e);
        }
        return byName;
    }
}
