#include "simulation/EquationSolver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "geometry/Numeric.h"

namespace matrix {

namespace {

// The monic polynomial x^N + k[N-1] x^(N-1) + ... + k[0] at x. The degree is
// a template argument so that the Horner loops unroll; the operations and
// their order are those of the plain loops.
template <int N>
double evaluate(const double* k, double x) {
    double f = 1.0;
    for (int i = N - 1; i >= 0; --i) f = f * x + k[i];
    return f;
}

// Its derivative at x, given the products i * k[i] (d[i] for i >= 1).
template <int N>
double derivative(const double* d, double x) {
    double f = N;
    for (int i = N - 1; i >= 1; --i) f = f * x + d[i];
    return f;
}

// A bound on the rounding error of evaluate() at x: the sum of the terms'
// magnitudes times a few units of rounding per operation.
template <int N>
double evaluationError(const double* k, double x) {
    const double ax = std::fabs(x);
    double s = 1.0;
    for (int i = N - 1; i >= 0; --i) s = s * ax + std::fabs(k[i]);
    return 4.0 * N * DBL_EPSILON * s;
}

int sign(double v) { return (v > 0.0) - (v < 0.0); }

// The single root of the polynomial in (lo, hi), where it is monotone and
// changes sign: Newton steps, replaced by bisection whenever a step would
// leave the bracket or would not shrink it fast enough (also where the
// derivative vanishes).
template <int N>
double bracketedRoot(const double* k, double lo, double hi) {
    const double fLo = evaluate<N>(k, lo), fHi = evaluate<N>(k, hi);
    const int sLo = sign(fLo);
    // Start from the chord's crossing (false position), kept off the ends.
    double x = lo - fLo * (hi - lo) / (fHi - fLo);
    if (!(x > lo + 0.01 * (hi - lo) && x < hi - 0.01 * (hi - lo))) x = 0.5 * (lo + hi);
    double step = hi - lo, previousStep = step;
    // The derivative's coefficients, the same products for every step.
    double d[N];
    for (int i = 1; i < N; ++i) d[i] = i * k[i];
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double f = evaluate<N>(k, x);
        if (f == 0.0) return x;
        if (sign(f) == sLo)
            lo = x;
        else
            hi = x;
        const double df = derivative<N>(d, x);
        const double newton = (df != 0.0) ? x - f / df : x;
        // A step strictly between lo and hi is finite (and no NaN).
        const bool useNewton = df != 0.0 && newton > lo && newton < hi && std::fabs(f / df) < 0.5 * previousStep;
        previousStep = step;
        const double next = useNewton ? newton : 0.5 * (lo + hi);
        step = std::fabs(next - x);
        x = next;
        // Far below single precision, which is what the roots are used in.
        if (step <= 1e-13 * std::fabs(x) || hi - lo <= 2.0 * DBL_EPSILON * std::max(std::fabs(lo), std::fabs(hi)))
            break;
    }
    return x;
}

// Every root lies within Fujiwara's bound 2 max |k[n-i]|^(1/i) (the
// constant term halved), which this exceeds a little: ends of the bound are
// no roots.
template <int N>
double rootBoundOf(const double* k) {
    // The maximum of the powers does not depend on the order they are taken
    // in (none is NaN or -0): the one that square roots estimate largest is
    // worked out first. A term whose coefficient then lies below 0.99
    // bound^i (that power a normal number, off by a few ulps) has its root
    // below 0.998 bound, and pow, within an ulp or two of that root, would
    // not raise the maximum: it is passed over.
    double coefficient[N + 1];
    for (int i = 1; i <= N; ++i) coefficient[i] = std::fabs(k[N - i]) * (i == N ? 0.5 : 1.0);
    int first = 1;
    if (std::sqrt(coefficient[2]) > coefficient[1]) first = 2;
    if (N == 4 && std::sqrt(std::sqrt(coefficient[N])) > std::max(coefficient[1], std::sqrt(coefficient[2]))) first = N;
    double bound = std::max(0.0, std::pow(coefficient[first], 1.0 / first));
    for (int i = 1; i <= N; ++i) {
        if (i == first) continue;
        double power = bound;
        for (int j = 1; j < i; ++j) power *= bound;
        if (power >= DBL_MIN && power <= DBL_MAX && coefficient[i] < 0.99 * power) continue;
        bound = std::max(bound, std::pow(coefficient[i], 1.0 / i));
    }
    return 2.0 * bound * (1.0 + 4.0 * DBL_EPSILON) + DBL_MIN;
}

// realRootsOf below, with a window that may spare it roots (none: all).
template <int N>
int realRootsOf(const double* k, double* roots, const RootWindow* window = nullptr);

// realRootsOf for coefficients that may not be finite: none then.
template <int N>
int finiteRealRoots(const double* k, double* roots, const RootWindow* window = nullptr) {
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(k[i])) return 0;
    return realRootsOf<N>(k, roots, window);
}

template <>
int realRootsOf<1>(const double* k, double* roots, const RootWindow*) {
    roots[0] = -k[0];
    return 1;
}

template <>
int realRootsOf<2>(const double* k, double* roots, const RootWindow*) {
    // Its minimum lies at -k1/2; the roots by the cancellation-free formula.
    const double c = -0.5 * k[1];
    const double fc = evaluate<2>(k, c);
    if (std::fabs(fc) <= evaluationError<2>(k, c)) {
        roots[0] = roots[1] = c;
        return 2;
    }
    if (fc > 0.0) return 0;
    const double q = -0.5 * (k[1] + (k[1] < 0.0 ? -1.0 : 1.0) * std::sqrt(k[1] * k[1] - 4.0 * k[0]));
    const double a = q, b = k[0] / q;
    roots[0] = std::min(a, b);
    roots[1] = std::max(a, b);
    return 2;
}

template <int N>
int realRootsOf(const double* k, double* roots, const RootWindow* window) {
    // The polynomial is monotone between consecutive roots of its derivative
    // (its critical points), so each such interval holds at most one simple
    // root, and a repeated root lies on a critical point.
    double dk[3] = {};
    for (int i = 1; i < N; ++i) dk[i - 1] = k[i] * i / N;
    double critical[3] = {};
    const int criticalCount = finiteRealRoots<N - 1>(dk, critical);

    const double bound = rootBoundOf<N>(k);

    // The root of a monotone stretch lies within it (bracketedRoot keeps to
    // its bracket): a stretch the window refuses holds none worth the work.
    auto rootIn = [&](double lo, double hi) {
        if (window != nullptr && std::isfinite(lo) && std::isfinite(hi) && !window->mayKeep(lo, hi))
            return std::numeric_limits<double>::quiet_NaN();
        return bracketedRoot<N>(k, lo, hi);
    };
    int count = 0;
    double left = -bound;
    int sLeft = sign(evaluate<N>(k, left));
    for (int i = 0; i < criticalCount;) {
        const double c = critical[i];
        int multiplicity = 1;
        while (i + multiplicity < criticalCount && critical[i + multiplicity] == c) ++multiplicity;
        i += multiplicity;

        const double fc = evaluate<N>(k, c);
        if (std::fabs(fc) <= evaluationError<N>(k, c)) {
            // A root on a critical point: repeated once more than the
            // derivative's root, and no other root beside it in the interval.
            for (int m = 0; m <= multiplicity && count < N; ++m) roots[count++] = c;
            sLeft = 0;
        } else {
            if (sLeft != 0 && sLeft != sign(fc) && count < N) roots[count++] = rootIn(left, c);
            sLeft = sign(fc);
        }
        left = c;
    }
    if (sLeft != 0 && sLeft != sign(evaluate<N>(k, bound)) && count < N)
        roots[count++] = rootIn(left, bound);
    return count;
}

// realRootsOf for the degree n, through the window when there is one.
int rootsOfDegree(int n, const double* k, double* roots, const RootWindow* window) {
    switch (n) {
        case 1: return finiteRealRoots<1>(k, roots, window);
        case 2: return finiteRealRoots<2>(k, roots, window);
        case 3: return finiteRealRoots<3>(k, roots, window);
        case 4: return finiteRealRoots<4>(k, roots, window);
        default: return 0;
    }
}

}  // namespace

int realRootsWithin(int n, const double* k, double* roots, const RootWindow& window) {
    return rootsOfDegree(n, k, roots, &window);
}

double rootBound(int n, const double* k) {
    switch (n) {
        case 3: return rootBoundOf<3>(k);
        case 4: return rootBoundOf<4>(k);
        default: return 0.0;
    }
}

int realRoots(int n, const double* k, double* roots) { return rootsOfDegree(n, k, roots, nullptr); }

}  // namespace matrix

namespace modifier {

void quarticCorrector(float a, float b, float c, float d, const double* in, float* out, int count) {
    constexpr int kMaxSteps = 16;
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(in[i]);
        for (int s = 0; s < kMaxSteps; ++s) {
            const float f = (((x + a) * x + b) * x + c) * x + d;
            if (!(std::fabs(f) >= geom::EPS16)) break;
            const float df = ((4.0f * x + 3.0f * a) * x + 2.0f * b) * x + c;
            if (df == 0.0f) break;  // a multiple root: Newton has no step to give
            const float step = f / df;
            if (!std::isfinite(step) || std::fabs(step) < geom::EPS16) break;
            x -= step;
        }
        out[i] = x;
    }
}

}  // namespace modifier
