#ifndef BPTSEG_RSST_STAGE2_TBM_MASSES_H
#define BPTSEG_RSST_STAGE2_TBM_MASSES_H

namespace bptseg::tbm {

// Belief masses of the stage-2 link cost over the two hypotheses "same"
// (the regions belong together) and "different", plus the mass left on
// "either" (ignorance). Held in single precision so that equal evidence
// gives bit-equal costs.
struct Mass {
    float s;
    float d;
    float i;
};

// 0 below 0, 1 above 1, t otherwise (a not-a-number passes through).
double clamp01(double t);

// Turns a measured value into masses: "same" falls from 1 at `low` to 0 at
// `mid`, "different" rises from 0 at `mid` to 1 at `high`, "either" takes the
// rest.
Mass map(float e, float low, float mid, float high);

// Scales the committed masses by the reliability `alpha` and moves the rest
// to "either".
Mass discount(const Mass& m, float alpha);

// Dempster's rule; total conflict (or a not-a-number conflict) gives a third
// to each.
Mass combine(const Mass& a, const Mass& b);

}  // namespace bptseg::tbm

#endif
