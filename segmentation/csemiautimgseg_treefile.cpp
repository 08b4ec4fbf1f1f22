#include "segmentation/csemiautimgseg.h"
#include "tree/checksum64.h"
#include "tree/treefile.h"

namespace {

// The photo a file's header names must be the one being loaded: checked
// before anything is allocated.
void checkPhoto(const TreeFileHeader& header, int rowCount, int columnCount) {
    if (header.width != static_cast<std::uint32_t>(columnCount) ||
        header.height != static_cast<std::uint32_t>(rowCount)) {
        treefile::refuse("is for a photo of %u x %u pixels, not for this one of %d x %d",
                         header.width, header.height, columnCount, rowCount);
    }
}

}  // namespace

std::uint64_t CSemiAutImgSeg::photoChecksum() {
    // The RGB bytes in the order the caller handed them over: row after row,
    // red, green, blue per pixel, which is how each storage row lies in memory.
    static_assert(sizeof(E_RgbPel) == 3, "RGB pels are three packed bytes");
    Checksum64 sum;
    E_RgbPel** rgb = m_image.getRgbArray();
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    for (int x = 0; x < rows; ++x) {
        sum.add(reinterpret_cast<const unsigned char*>(rgb[x]),
                3 * static_cast<std::size_t>(columns));
    }
    return sum.value();
}

std::vector<unsigned char> CSemiAutImgSeg::saveTree() {
    const std::uint32_t flags =
        m_engine.m_eBuildMode == bptseg::BuildMode::Fast ? treefile::kFlagFastBuild : 0;
    return treefile::write(m_tree, m_image.getHeight(), m_image.getWidth(), photoChecksum(), flags);
}

std::uint64_t CSemiAutImgSeg::treeFileBytes(const unsigned char* header, std::size_t size,
                                            int rowCount, int columnCount) {
    const TreeFileHeader h = treefile::readHeader(header, size, &M_RSST::byteCountsFit);
    checkPhoto(h, rowCount, columnCount);
    return h.fileBytes();
}

void CSemiAutImgSeg::pre_segment_saved(int rowCount, int columnCount, unsigned char** red,
                                       unsigned char** green, unsigned char** blue,
                                       const unsigned char* file, std::size_t size) {
    const TreeFileHeader header = treefile::readHeader(file, size, &M_RSST::byteCountsFit);
    checkPhoto(header, rowCount, columnCount);
    storeImage(rowCount, columnCount, red, green, blue);
    if (photoChecksum() != header.photoChecksum) {
        treefile::refuse("belongs to another photo: the checksum of the RGB bytes differs");
    }
    treefile::readNodes(header, file, size, m_tree);
    m_engine.m_eBuildMode = (header.flags & treefile::kFlagFastBuild) != 0
                                ? bptseg::BuildMode::Fast
                                : bptseg::BuildMode::Exact;
    prepareQueries(rowCount, columnCount);
    if (m_tree.m_iNumberOfNodes > 0 && m_tree.blockRows() == 0) {
        treefile::refuse("does not describe a tree the queries can use");
    }
}
