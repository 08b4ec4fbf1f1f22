// bptseg-tune: runs the engine on one image and writes what the offline
// tuning tools make of it into an output folder.
//
//   bptseg-tune [--tree] <image.png|image.ppm> <output-folder>
//
// In the folder (created if missing): "contours.ppm" and "shades.ppm" (the
// regions at the start of stage 2), the merge-statistics logs
// "log_ColorVar.txt", "log_ColorContrast.txt", "log_CombinedCost.txt",
// "costs.txt", "line.txt", "linep.txt", and with --tree "tree.txt", the
// finished binary partition tree, one line "index left right parent row
// column" per node. The two optimal region counts go to standard output.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "input_image.h"
#include "tree/cbinarytree.h"
#include "tune_run.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: bptseg-tune [--tree] <image.png|image.ppm> <output-folder>\n");
    return 2;
}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

int run(const std::filesystem::path& imagePath, const std::filesystem::path& folder,
        bool writeTree) {
    const RgbImage image = readInputImage(imagePath.string());
    std::filesystem::create_directories(folder);
    // The tuning operations write fixed names into the current directory.
    std::filesystem::current_path(folder);

    auto tree = std::make_unique<CBinaryTree>();
    TuneReport report;
    bool processed = false;
    {
        // The engine's diagnostics on stderr start their lines with a line
        // break and leave the last one open; it is ended here, on every way
        // out, so that the tool's own messages and the shell's prompt start
        // on a line of their own.
        struct EndLibraryLine {
            ~EndLibraryLine() { std::fputc('\n', stderr); }
        } endLine;
        processed = runTuning(image, *tree, report);
    }
    if (!processed) {
        std::fprintf(stderr, "bptseg-tune: %s is too small (%d x %d)\n", imagePath.string().c_str(),
                     image.width, image.height);
        return 1;
    }
    if (writeTree) {
        const std::filesystem::path treeFile = folder / "tree.txt";
        std::unique_ptr<std::FILE, FileClose> out(std::fopen("tree.txt", "w"));
        if (out == nullptr) {
            std::fprintf(stderr, "bptseg-tune: cannot write %s: %s\n", treeFile.string().c_str(),
                         std::strerror(errno));
            return 1;
        }
        writeTreeText(*tree, out.get());
    }
    std::printf("image %d x %d (rows x columns), processed %d x %d\n", image.height, image.width,
                report.processedWidth, report.processedHeight);
    std::printf("regions at the start of stage 2: %u\n", report.stage2Regions);
    std::printf("median link contrast at the start of stage 2: %f\n", report.medianContrast);
    std::printf("PSNR at the start of stage 2: %f\n", report.psnr);
    std::printf("optimal number of regions (colour variation and contrast): %d\n",
                report.optimalRegions3);
    std::printf("optimal number of regions (cumulative merge cost): %d\n", report.optimalRegions4);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool writeTree = false;
    int first = 1;
    if (argc > first && std::string(argv[first]) == "--tree") {
        writeTree = true;
        ++first;
    }
    if (argc - first != 2) {
        return usage();
    }
    try {
        const std::filesystem::path imagePath = std::filesystem::absolute(argv[first]);
        return run(imagePath, argv[first + 1], writeTree);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bptseg-tune: %s\n", e.what());
        return 1;
    }
}
