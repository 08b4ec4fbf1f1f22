#include "segmentation/refined/linearsolve.h"

#include <cmath>
#include <cstddef>

namespace bptseg::refined {

namespace {

void multiply(const CouplingSystem& s, const std::vector<double>& u, std::vector<double>& out) {
    for (int i = 0; i < s.size(); ++i) {
        double sum = s.diagonal[i] * u[i];
        for (int k = s.rowStart[i]; k < s.rowStart[i + 1]; ++k) {
            sum -= s.weight[k] * u[s.column[k]];
        }
        out[i] = sum;
    }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

}  // namespace

std::vector<double> solveCouplingSystem(const CouplingSystem& system, std::vector<double> start,
                                        double tolerance, int maxIterations) {
    const int n = system.size();
    std::vector<double> u = std::move(start);
    if (n == 0) {
        return u;
    }
    std::vector<double> r(n);
    std::vector<double> z(n);
    std::vector<double> p(n);
    std::vector<double> q(n);
    multiply(system, u, q);
    for (int i = 0; i < n; ++i) {
        r[i] = system.rhs[i] - q[i];
        z[i] = r[i] / system.diagonal[i];
    }
    p = z;
    double rz = dot(r, z);
    const double limit = tolerance * tolerance * dot(system.rhs, system.rhs);
    for (int iteration = 0; iteration < maxIterations && dot(r, r) > limit; ++iteration) {
        multiply(system, p, q);
        const double pq = dot(p, q);
        if (!(pq > 0.0)) {
            break;
        }
        const double alpha = rz / pq;
        for (int i = 0; i < n; ++i) {
            u[i] += alpha * p[i];
            r[i] -= alpha * q[i];
            z[i] = r[i] / system.diagonal[i];
        }
        const double next = dot(r, z);
        const double gamma = next / rz;
        rz = next;
        for (int i = 0; i < n; ++i) {
            p[i] = z[i] + gamma * p[i];
        }
    }
    return u;
}

}  // namespace bptseg::refined
