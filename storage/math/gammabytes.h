#ifndef BPTSEG_STORAGE_MATH_GAMMABYTES_H
#define BPTSEG_STORAGE_MATH_GAMMABYTES_H

namespace bptseg {
namespace math {

// The engine's linearisation of a byte c, (c / 255.0)^2.22222222 (the double
// c / 255.0 raised to the double nearest 2.22222222), correctly rounded for
// each of the 256 inputs. Generated, see tools/math/generate_gamma_table.py.
extern const double kGammaOfByte[256];

}  // namespace math
}  // namespace bptseg

#endif
