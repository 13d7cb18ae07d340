#include "geometry/JOBB.h"

#include "geometry/Float3Lanes.h"

#include <cmath>
#include <ostream>

namespace matrix {

namespace {

// An entry of the relative rotation above this makes the two axes parallel.
constexpr float PARALLEL = 0.999999f;
// Added to every magnitude of the relative rotation in the general test, to
// absorb rounding in the cross axes.
constexpr float ENLARGE = 0.00001f;

float dot(const float u[3], const float v[3]) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Axes exactly those of the frame (a zero of either sign counts as zero).
bool alongFrameAxes(const Eigen::Matrix3f& r) {
    const float* e = r.data();
#if defined(__SSE2__)
    // Most boxes pass: the nine entries compared four at a time, as ==
    // compares them (not a number is unequal, a zero of either sign zero).
    const __m128 unitFirst = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    const int equal = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(e), unitFirst)) &
                      _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(e + 4), unitFirst));
    return equal == 0xF && e[8] == 1.0f;
#else
    for (int n = 0; n < 9; ++n)
        if (!(e[n] == (n % 4 == 0 ? 1.0f : 0.0f))) return false;
    return true;
#endif
}

void cross(const float u[3], const float v[3], float out[3]) {
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

// Box B seen from box A's frame: B's centre and axes along A's axes, and the
// half sizes of both.
struct Relative {
    float t[3];     // B's centre minus A's centre
    float C[3][3];  // C[i][j]: component of B's axis j along A's axis i
    float c[3][3];  // |C[i][j]|
    float a[3];     // A's half sizes
    float b[3];     // B's half sizes

    // Face axis i of A separates the boxes.
    bool separatesOnA(int i) const {
        return std::fabs(t[i]) > a[i] + b[0] * c[i][0] + b[1] * c[i][1] + b[2] * c[i][2];
    }

    // Face axis j of B separates the boxes.
    bool separatesOnB(int j) const {
        const float distance = C[0][j] * t[0] + C[1][j] * t[1] + C[2][j] * t[2];
        return std::fabs(distance) > a[0] * c[0][j] + a[1] * c[1][j] + a[2] * c[2][j] + b[j];
    }

    // The fifteen axes: faces of A, faces of B, then the cross products of
    // one axis of each, with every magnitude enlarged by ENLARGE.
    bool overlapsGeneral() const;
};

bool Relative::overlapsGeneral() const {
    const float tx = t[0], ty = t[1], tz = t[2];
    const float ax = a[0], ay = a[1], az = a[2];
    const float bx = b[0], by = b[1], bz = b[2];
    const float C00 = C[0][0], C01 = C[0][1], C02 = C[0][2];
    const float C10 = C[1][0], C11 = C[1][1], C12 = C[1][2];
    const float C20 = C[2][0], C21 = C[2][1], C22 = C[2][2];
    const float c00 = c[0][0] + ENLARGE, c01 = c[0][1] + ENLARGE, c02 = c[0][2] + ENLARGE;
    const float c10 = c[1][0] + ENLARGE, c11 = c[1][1] + ENLARGE, c12 = c[1][2] + ENLARGE;
    const float c20 = c[2][0] + ENLARGE, c21 = c[2][1] + ENLARGE, c22 = c[2][2] + ENLARGE;

    if (std::fabs(tx) > ax + bx * c00 + by * c01 + bz * c02) return false;
    if (std::fabs(ty) > ay + bx * c10 + by * c11 + bz * c12) return false;
    if (std::fabs(tz) > az + bx * c20 + by * c21 + bz * c22) return false;

    if (std::fabs(C00 * tx + C10 * ty + C20 * tz) > ax * c00 + ay * c10 + az * c20 + bx) return false;
    if (std::fabs(C01 * tx + C11 * ty + C21 * tz) > ax * c01 + ay * c11 + az * c21 + by) return false;
    if (std::fabs(C02 * tx + C12 * ty + C22 * tz) > ax * c02 + ay * c12 + az * c22 + bz) return false;

    if (std::fabs(C10 * tz - C20 * ty) > ay * c20 + az * c10 + by * c02 + bz * c01) return false;
    if (std::fabs(C11 * tz - C21 * ty) > ay * c21 + az * c11 + bx * c02 + bz * c00) return false;
    if (std::fabs(C12 * tz - C22 * ty) > ay * c22 + az * c12 + bx * c01 + by * c00) return false;

    if (std::fabs(C20 * tx - C00 * tz) > ax * c20 + az * c00 + by * c12 + bz * c11) return false;
    if (std::fabs(C21 * tx - C01 * tz) > ax * c21 + az * c01 + bx * c12 + bz * c10) return false;
    if (std::fabs(C22 * tx - C02 * tz) > ax * c22 + az * c02 + bx * c11 + by * c10) return false;

    if (std::fabs(C00 * ty - C10 * tx) > ax * c10 + ay * c00 + by * c22 + bz * c21) return false;
    if (std::fabs(C01 * ty - C11 * tx) > ax * c11 + ay * c01 + bx * c22 + bz * c20) return false;
    if (std::fabs(C02 * ty - C12 * tx) > ax * c12 + ay * c02 + bx * c21 + by * c20) return false;

    return true;
}

// The nine cases of an axis a of A parallel to an axis b of B, in the order
// they are tried; the first that holds decides. Each tests the face axes of
// A, each with its full projected radius, then those of B; the face of B
// parallel to the shared axis repeats a face of A and is left out. When one
// of the `alsoParallel` pairs is parallel too, the faces of A decide alone.
struct ParallelCase {
    int a, b;
    int facesA[3];
    int facesB[2];
    int alsoParallel[2][2];  // {-1, -1}: no pair
};
constexpr ParallelCase PARALLEL_CASES[9] = {
    {0, 0, {0, 1, 2}, {1, 2}, {{1, 1}, {1, 2}}},
    {1, 1, {1, 0, 2}, {0, 2}, {{2, 0}, {-1, -1}}},
    {2, 2, {2, 0, 1}, {0, 1}, {{0, 1}, {-1, -1}}},
    {2, 0, {2, 0, 1}, {1, 2}, {{0, 1}, {-1, -1}}},
    {0, 2, {0, 1, 2}, {0, 1}, {{1, 0}, {-1, -1}}},
    {1, 0, {1, 0, 2}, {1, 2}, {{-1, -1}, {-1, -1}}},
    {1, 2, {1, 0, 2}, {0, 1}, {{-1, -1}, {-1, -1}}},
    {0, 1, {0, 1, 2}, {0, 2}, {{-1, -1}, {-1, -1}}},
    {2, 1, {2, 0, 1}, {0, 2}, {{-1, -1}, {-1, -1}}},
};

}  // namespace

JOBB::JOBB(const Eigen::Vector3f& centre, const Eigen::Vector3f& halfSizes)
    : orCenter(centre), center(centre), semiExt(halfSizes) {}

void JOBB::transform(const Transform& T) {
#if defined(__SSE2__)
    // T's columns in registers: entry i of a product column is
    // L(i, 0) * v[0] + (L(i, 1) * v[1] + L(i, 2) * v[2]), the two last terms
    // first as Eigen's coefficient-wise product sums three; the centre adds
    // the translation last. The fourth lanes are dropped.
    const float* t = T.data();
    const __m128 c0 = _mm_loadu_ps(t), c1 = _mm_loadu_ps(t + 4), c2 = _mm_loadu_ps(t + 8);
    const auto apply = [&](const float* v) {
        return _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(v[0])),
                          _mm_add_ps(_mm_mul_ps(c1, _mm_set1_ps(v[1])), _mm_mul_ps(c2, _mm_set1_ps(v[2]))));
    };
    // Three floats a column: the first two columns stored four wide, each
    // fourth lane overwritten by the next column.
    float* r = rotation.data();
    const __m128 r0 = apply(orRotation.data()), r1 = apply(orRotation.data() + 3), r2 = apply(orRotation.data() + 6);
    _mm_storeu_ps(r, r0);
    _mm_storeu_ps(r + 3, r1);
    geom::store3(r + 6, r2);
    geom::store3(center.data(), _mm_add_ps(apply(orCenter.data()), _mm_loadu_ps(t + 12)));
#else
    const Eigen::Matrix3f L = T.linear();
    rotation = L * orRotation;
    center = L * orCenter + T.translation();
#endif
}

bool JOBB::overlaps(const JOBB& other) const {
    // Both boxes along the frame's axes, with finite numbers (a translated
    // tool against an unrotated piece): the test below would take the
    // parallel case and compare on each face axis the centre offset with
    // the sum of the half sizes, the products with the unit and zero axis
    // components adding only zeros. Compared here directly.
    if (alongFrameAxes(rotation) && alongFrameAxes(other.rotation) && semiExt.allFinite() &&
        other.semiExt.allFinite()) {
        const Eigen::Vector3f d = other.center - center;
        if (d.allFinite()) {
            for (int i = 0; i < 3; ++i)
                if (std::fabs(d[i]) > semiExt[i] + other.semiExt[i]) return false;
            return true;
        }
    }
    // M, the inverse of this box's axes, by the adjugate: its rows are the
    // cross products of the columns divided by the determinant.
    float axis[3][3];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) axis[k][i] = rotation(i, k);
    }
    float M[3][3];
    cross(axis[1], axis[2], M[0]);
    cross(axis[2], axis[0], M[1]);
    cross(axis[0], axis[1], M[2]);
    const float det = dot(axis[0], M[0]);
    // A singular frame cannot separate anything: report an overlap, which
    // only costs the caller a closer look.
    if (!(std::fabs(det) > 0.0f) || !std::isfinite(det)) return true;
    for (auto& row : M) {
        for (float& v : row) v = v / det;
    }

    Relative r;
    const float d[3] = {other.center.x() - center.x(), other.center.y() - center.y(),
                        other.center.z() - center.z()};
    for (int i = 0; i < 3; ++i) {
        r.t[i] = dot(M[i], d);
        r.a[i] = semiExt[i];
        r.b[i] = other.semiExt[i];
    }
    for (int j = 0; j < 3; ++j) {
        const float bAxis[3] = {other.rotation(0, j), other.rotation(1, j), other.rotation(2, j)};
        for (int i = 0; i < 3; ++i) {
            r.C[i][j] = dot(M[i], bAxis);
            r.c[i][j] = std::fabs(r.C[i][j]);
        }
    }

    // An axis of A parallel to an axis of B: the cross axes are degenerate, so
    // only face axes are tested (see PARALLEL_CASES).
    for (const ParallelCase& k : PARALLEL_CASES) {
        if (!(r.c[k.a][k.b] > PARALLEL)) continue;
        bool facesOfAAlone = false;
        for (const auto& pair : k.alsoParallel)
            if (pair[0] >= 0 && r.c[pair[0]][pair[1]] > PARALLEL) facesOfAAlone = true;
        for (int f : k.facesA)
            if (r.separatesOnA(f)) return false;
        if (!facesOfAAlone)
            for (int f : k.facesB)
                if (r.separatesOnB(f)) return false;
        return true;
    }
    return r.overlapsGeneral();
}

// The Windows build prints the long form instead, with the model-file reader.
#ifndef _WIN32
std::ostream& operator<<(std::ostream& os, const JOBB& box) {
    return os << "OBB( center=" << box.center.transpose() << "; semiExt=(x=" << box.semiExt.x()
              << " y=" << box.semiExt.y() << " z=" << box.semiExt.z() << ") )";
}
#endif

}  // namespace matrix
