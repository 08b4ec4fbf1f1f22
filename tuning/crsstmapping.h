#ifndef BPTSEG_TUNING_CRSSTMAPPING_H
#define BPTSEG_TUNING_CRSSTMAPPING_H

// A sampled table that maps one scalar link measure (a cost, a colour
// difference, a contour measure) to three belief masses: merge, do not merge,
// and doubt. Built from histograms of labelled examples or from a parametric
// curve, written to and read from text files; an offline tool for deriving
// the stage-2 cost parameters.
//
// Sample i stands for the measure i / m_fScale + m_fMin (in float). A plain
// record: nothing sets the members before an init call, and it is large
// (about 400 kB), so it is best kept on the heap.
class CRSSTMapping {
public:
    static constexpr int SAMPLES = 20000;
    // avgMinMax keeps the extremes of this many examples; later examples are
    // still counted and reported but not taken into the averages and medians.
    static constexpr int MAX_EXAMPLES = 1000;

    // Sets the range and copies SAMPLES values of each array.
    void init(float min, float max, float* doubt, float* merge, float* dontMerge);

    // Parametric family; each sets the range first (crsstmapping_curves.cpp).
    void init(float min, float max, float c, float d, float e, bool flag);
    void init1(float min, float max, float c, float d, float e, bool flag);
    void init2(float min, float max, float c, float thr, float d, bool flag);
    void init3(float min, float max, float c, float d, float e, bool flag);
    void initColor(float min, float max, float c, float d, float e, bool flag);
    void initColor1(float min, float max, float c, float thr, float d, bool flag);
    void init_avg(float min, float max, float c, float d, float e, float f, bool flag);
    void init_final(float min, float max, float a, float p, float e, float f);

    // Belief masses from the two histograms; writes the three logs.
    void computeTBM();

    // Files of measures and tables (crsstmapping_files.cpp).
    void calcStat4File(const char* path, unsigned int* counts);
    void calcRange4File(const char* path1, const char* path2, float& min, float& max, float& scale);
    void saveArrayUI(const char* path, unsigned int* values);
    void saveArrayF(const char* path, float* values);
    void saveArrayF(const char* path, float* values, int steps);

    // Statistics of example files (crsstmapping_stats.cpp).
    double median(float* values, int count);
    void avgMinMax(const char* path, float& avgMin, float& medMin, float& avgMax, float& medMax);
    double median(const char* path);

    // The measure of sample i and the sample a measure falls into.
    float sampleValue(int i) const;
    int sampleOf(float value) const;

    unsigned int m_uiDontMergeCount[SAMPLES];
    unsigned int m_uiMergeCount[SAMPLES];
    float m_fDoubt[SAMPLES];
    float m_fMerge[SAMPLES];
    float m_fDontMerge[SAMPLES];
    float m_fMin;
    float m_fMax;
    float m_fScale;

private:
    void setRange(float min, float max);
    // Tent of doubt with the given peak and slopes, floor c (see init3).
    void fillTent(float c, float peak, float leftSlope, float rightSlope, bool flag);
};

#endif
