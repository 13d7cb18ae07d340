#pragma once
// Real roots of polynomials up to the fourth degree, for the ray tests of
// tools of revolution: a fixed-capacity root list and the quartic solver.

#include <cstddef>

namespace modifier {

// At most N roots of type T, filled in order.
template <std::size_t N, typename T>
struct CEquationSolution {
    T roots[N] = {};
    unsigned count = 0;

    bool full() const { return count >= N; }
    // Appends r; a root beyond the capacity is dropped.
    void add(T r) {
        if (count < N) roots[count++] = r;
    }
    T operator[](std::size_t i) const { return roots[i]; }
};

// Refines `count` roots of x^4 + a x^3 + b x^2 + c x + d in single
// precision by Newton steps, from in[] into out[]. A root whose derivative
// vanishes (a multiple root) is kept as it is; each root takes at most a
// bounded number of steps.
void quarticCorrector(float a, float b, float c, float d, const double* in, float* out, int count);

}  // namespace modifier

namespace matrix {

// Every real root of the monic polynomial x^n + k[n-1] x^(n-1) + ... + k[0]
// (1 <= n <= 4), in ascending order, repeated roots as often as their
// multiplicity, to about 1e-13 relative (less for multiple roots). Returns
// the number of roots.
int realRoots(int n, const double* k, double* roots);

// The bound beyond which realRoots seeks no root of that polynomial, for
// n = 3 or 4 (0 otherwise): a little over Fujiwara's 2 max |k[n-i]|^(1/i),
// the constant term halved.
double rootBound(int n, const double* k);

// Tells which roots a caller of realRootsWithin can use at all.
class RootWindow {
public:
    virtual ~RootWindow() = default;
    // False only when no value between lo and hi (both finite, as a rule
    // lo < hi) would be used: a root found there is then not worked out.
    virtual bool mayKeep(double lo, double hi) const = 0;
};

// realRoots, except that a simple root lying within a stretch [lo, hi] of
// the polynomial that the window refuses is not worked out: it keeps its
// place and count, as NaN. Every other root has the bits realRoots gives it.
int realRootsWithin(int n, const double* k, double* roots, const RootWindow& window);

template <class Solution>
struct EquationSolver {
    // Appends to `out`, after the roots it already holds, every real root of
    // x^4 + a x^3 + b x^2 + c x + d = 0 in ascending order, each repeated
    // root as often as its multiplicity; each root is rounded to single
    // precision. Roots beyond the list's capacity are dropped.
    static void quartic(double a, double b, double c, double d, Solution& out);
    // The same through realRootsWithin: a root the window refuses is
    // appended as NaN.
    static void quartic(double a, double b, double c, double d, const RootWindow& window, Solution& out);
};

template <class Solution>
void EquationSolver<Solution>::quartic(double a, double b, double c, double d, Solution& out) {
    const double k[4] = {d, c, b, a};
    double roots[4];
    const int n = realRoots(4, k, roots);
    for (int i = 0; i < n; ++i) out.add(static_cast<double>(static_cast<float>(roots[i])));
}

template <class Solution>
void EquationSolver<Solution>::quartic(double a, double b, double c, double d, const RootWindow& window,
                                       Solution& out) {
    const double k[4] = {d, c, b, a};
    double roots[4];
    const int n = realRootsWithin(4, k, roots, window);
    for (int i = 0; i < n; ++i) out.add(static_cast<double>(static_cast<float>(roots[i])));
}

}  // namespace matrix
