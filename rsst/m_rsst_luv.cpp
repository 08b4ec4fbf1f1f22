#include <cmath>

#include "rsst/luvconversion.h"
#include "rsst/m_rsst.h"
#include "storage/runtime/threadpool.h"

namespace {

// Lines of the planes (of constant x; see storage/s_cimagestorage.h) per
// chunk of the conversion.
constexpr std::size_t kLinesPerChunk = 16;
// Pixels of a line converted together (the lightness powers in a batch).
constexpr short kPixelsPerRun = 256;

}  // namespace

void M_RSST::convertInput2LUV(S_CImageStorage* image) {
    rsst_convertInput(image, true);
}

// Every pixel is converted on its own, so the lines of the planes are
// shared out among the pool's threads with the same result for any number.
// The converted planes are filled only on request: the build reads the
// working planes alone.
void M_RSST::rsst_convertInput(S_CImageStorage* image, bool keepConverted) {
    m_sHeight = image->getHeight();
    m_sWidth = image->getWidth();
    // The graph is built from 2 x 2 blocks: an odd last x or y is dropped.
    m_sHeight -= m_sHeight % 2;
    m_sWidth -= m_sWidth % 2;

    double** conv[3] = {nullptr, nullptr, nullptr};
    if (keepConverted) {
        m_convL.allocateArray(m_sWidth, m_sHeight);
        m_convU.allocateArray(m_sWidth, m_sHeight);
        m_convV.allocateArray(m_sWidth, m_sHeight);
        conv[0] = m_convL.getPtr2Array();
        conv[1] = m_convU.getPtr2Array();
        conv[2] = m_convV.getPtr2Array();
    }
    m_filtL.allocateArray(m_sWidth, m_sHeight);
    m_filtU.allocateArray(m_sWidth, m_sHeight);
    m_filtV.allocateArray(m_sWidth, m_sHeight);
    double** const filt[3] = {m_filtL.getPtr2Array(), m_filtU.getPtr2Array(),
                              m_filtV.getPtr2Array()};

    const double* const linear = linearByteTable();
    // An RGB storage is read through its table; the other models convert
    // each pixel back to RGB on the way out.
    E_RgbPel** const rgb = image->getColorModel() == COLOR_RGB ? image->getRgbArray() : nullptr;
    const short height = m_sHeight;
    const bptseg::PassProgress progress = rsst_progressOf(bptseg::BuildPass::Luv);
    const std::size_t chunks = poolChunkCount(static_cast<std::size_t>(m_sWidth), kLinesPerChunk);
    parallelForRange(static_cast<std::size_t>(m_sWidth), kLinesPerChunk,
                     [&](int, std::size_t begin, std::size_t end) {
                         progress.piecesDone(static_cast<double>(begin / kLinesPerChunk),
                                             static_cast<double>(chunks));
                         E_RgbPel pels[kPixelsPerRun];
                         LuvColour colours[kPixelsPerRun];
                         for (std::size_t line = begin; line < end; ++line) {
                             const short x = static_cast<short>(line);
                             for (short y0 = 0; y0 < height; y0 += kPixelsPerRun) {
                                 const short n = static_cast<short>(
                                     height - y0 < kPixelsPerRun ? height - y0 : kPixelsPerRun);
                                 for (short i = 0; i < n; ++i) {
                                     if (rgb != nullptr) {
                                         pels[i] = rgb[x][y0 + i];
                                     } else {
                                         image->readPixelRgb(x, static_cast<short>(y0 + i),
                                                             pels[i].r, pels[i].g, pels[i].b);
                                     }
                                 }
                                 luvOfByteRun(linear, pels, static_cast<std::size_t>(n), colours);
                                 for (short i = 0; i < n; ++i) {
                                     const LuvColour& c = colours[i];
                                     const short y = static_cast<short>(y0 + i);
                                     if (keepConverted) {
                                         conv[0][x][y] = c.l;
                                         conv[1][x][y] = c.u;
                                         conv[2][x][y] = c.v;
                                     }
                                     filt[0][x][y] = c.l;
                                     filt[1][x][y] = c.u;
                                     filt[2][x][y] = c.v;
                                 }
                             }
                         }
                     });
}

void M_RSST::setSizeDependentParameters() {
    m_uiImageSize = static_cast<unsigned int>(m_sHeight) * static_cast<unsigned int>(m_sWidth);
    const double s = std::sqrt(static_cast<double>(m_uiImageSize)) / 25.0;
    unsigned int k = static_cast<unsigned int>(s);
    if (s - k > 0.5) {
        ++k;  // an exact half rounds down
    }
    m_uiContourWindow = k > 1 ? k : 2;
}
