// dmath.hpp: the few transcendental functions the generator needs, written out so that
// the output bytes do not depend on which libm the build links. Only +,-,*,/, floor and
// ldexp are used, all exact or correctly rounded in IEEE double arithmetic (the generator
// is compiled with -ffp-contract=off so no fused multiply-adds sneak in).
#pragma once

#include <cmath>

namespace sg::dm {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 6.28318530717958647692;

namespace detail {
// sin and cos on |r| <= pi/4; Taylor terms to r^15 / r^16 leave < 1e-15 error there.
inline double sin_poly(double r) {
    const double r2 = r * r;
    double p = -1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}
inline double cos_poly(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;
    p = p * r2 - 1.0 / 87178291200.0;
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    p = p * r2 - 0.5;
    return 1.0 + r2 * p;
}
// pi/2 split so that k * kPio2Hi is exact for the quadrant counts we meet.
inline constexpr double kPio2Hi = 1.57079632673412561417e+00;
inline constexpr double kPio2Lo = 6.07710050650619224932e-11;
inline constexpr double kLn2Hi = 6.93147180369123816490e-01;
inline constexpr double kLn2Lo = 1.90821492927058770002e-10;
}  // namespace detail

// Arguments are phases of at most a few thousand radians; the two-part reduction is
// accurate far beyond that.
inline double sin(double x) {
    const double k = std::floor(x / (kPi / 2) + 0.5);
    const double r = (x - k * detail::kPio2Hi) - k * detail::kPio2Lo;
    const long q = static_cast<long>(k) & 3;
    switch (q) {
        case 0: return detail::sin_poly(r);
        case 1: return detail::cos_poly(r);
        case 2: return -detail::sin_poly(r);
        default: return -detail::cos_poly(r);
    }
}

inline double cos(double x) { return sin(x + kPi / 2); }

inline double tan(double x) { return sin(x) / cos(x); }

inline double exp(double x) {
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    const double k = std::floor(x / 0.69314718055994530942 + 0.5);
    const double r = (x - k * detail::kLn2Hi) - k * detail::kLn2Lo;  // |r| <= ln2/2
    double p = 1.0 / 6227020800.0;
    const double c[] = {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                        1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,     1.0 / 120.0,
                        1.0 / 24.0,        1.0 / 6.0,        0.5,             1.0,
                        1.0};
    for (double ci : c) p = p * r + ci;
    return std::ldexp(p, static_cast<int>(k));
}

inline double log(double x) {
    if (!(x > 0.0)) return -745.0;
    int e = 0;
    double m = std::frexp(x, &e);  // exact: x = m * 2^e, m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0), s2 = s * s;  // |s| < 0.172
    double p = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2) p = p * s2 + 1.0 / k;
    return 2.0 * s * p + static_cast<double>(e) * 0.69314718055994530942;
}

inline double tanh(double x) {
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    if (x > -1e-4 && x < 1e-4) return x - x * x * x / 3.0;
    const double e = exp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

// Frequency ratio of n semitones, and amplitude of a level in dB.
inline double semitones(double n) { return exp(n * (0.69314718055994530942 / 12.0)); }
inline double db(double d) { return exp(d * (2.30258509299404568402 / 20.0)); }

}  // namespace sg::dm
