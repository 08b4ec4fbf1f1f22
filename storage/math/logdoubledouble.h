#ifndef BPTSEG_STORAGE_MATH_LOGDOUBLEDOUBLE_H
#define BPTSEG_STORAGE_MATH_LOGDOUBLEDOUBLE_H

#include "storage/math/doubledouble.h"

namespace bptseg {
namespace math {

// The natural logarithm of a positive finite x as a double-double, with an
// absolute error below 2^-101 (|ln x| + 1): the accurate path of the
// correctly rounded powers, where speed does not matter.
DoubleDouble logDoubleDouble(double x);

}  // namespace math
}  // namespace bptseg

#endif
