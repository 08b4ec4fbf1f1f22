#include <new>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_scratch.h"
#include "storage/errormsg.h"
#include "storage/memoryerror.h"

int M_RSST::allocateLUVModels(int n) {
    if (m_pLUVModels != nullptr) {
        ErrorMsg("M_RSST::allocateLUVMOdels(...), allocateLUVMOdels already allocated!");
    }
    CLUVColorModel* models = n < 0 ? nullptr : new (std::nothrow) CLUVColorModel[n];
    if (models == nullptr) {
        MemoryErrorMsg("M_RSST::allocateLUVMOdels(...), Memory allocation error!");
    }
    m_pLUVModels = models;
    m_iNumberOfLUVModels = n;
    return 1;
}

// Gives every linked region a model of one component (its size and mean
// colour). Regions are visited in the order of the heap slots, first region
// of a link before the second; a size of 0 marks a region already done, and
// the sizes come back from the scratch table afterwards.
void M_RSST::extractLUVModels() {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    RSSTRegionCold* const cold = rsst_coldRegions();
    int next = 0;
    bptseg::visitLinkedRegionsOnce(*this, sizes.get(), [&](int r, RSSTRegion& region) {
        if (next >= m_iNumberOfLUVModels) {
            ErrorMsg("M_RSST::extractLUVModels(...) -> Number of LUV Models Excided!");
        }
        CLUVColorModel& model = m_pLUVModels[next];
        model.appendColor(static_cast<int>(region.m_uiSize), region.m_dL, region.m_dU, region.m_dV);
        model.updateDominantColors();
        cold[r].m_iLUVModel = next;
        ++next;
    });
}

int M_RSST::deallocateLUVModels() {
    if (m_pLUVModels == nullptr) {
        ErrorMsg("M_RSST::deallocateLUVMOdels(...), Models NOT allocated!");
    }
    // delete[] destroys the models from the last to the first.
    delete[] m_pLUVModels;
    m_pLUVModels = nullptr;
    m_iNumberOfLUVModels = 0;
    return 1;
}
