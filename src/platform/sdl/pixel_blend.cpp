/*
 * Lays rows of translucent pixels over others in integer arithmetic, with the same result whether
 * or not SSE2 is there. blend_over walks the rows and blend_row the pixels of one: with SSE2 in
 * groups of four and the remainder through blend_one, otherwise through blend_one alone. The two
 * paths must change together, or a row's last pixels would differ from the rest.
 */
#include "platform/sdl/pixel_blend.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sb::sdl {
namespace {

uint32_t blend_one(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // Clear and opaque pixels bypass the formula, which would lose a step: 255 * 255 >> 8 is 254.
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = s >> shift & 0xffu, dc = d >> shift & 0xffu;
        // With s 200, d 100 and alpha 128 this gives 100 + 49 = 149. The two terms together never
        // exceed 254, so nothing carries into the next channel.
        out |= ((sc * a >> 8) + (dc * (255 - a) >> 8)) << shift;
    }
    return out | ((a * 255 >> 8) + ((d >> 24) * (255 - a) >> 8)) << 24;
}

#if defined(__SSE2__)
// Two pixels as eight 16-bit channels, laid over two more.
inline __m128i blend_two(__m128i s, __m128i d) {
    // Each pixel's alpha in all four of its channels; the alpha channel's own factor 255.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    const __m128i alpha_lane = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    // Taken before the alpha lane is set to 255, which would make the factor of the destination's
    // alpha 0.
    const __m128i inverse = _mm_xor_si128(a, _mm_set1_epi16(0xff));
    a = _mm_or_si128(a, alpha_lane);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8), _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
}

void blend_row(const uint32_t* src, uint32_t* dst, int w) {
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi32(0xff);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, ff);
        if (_mm_movemask_epi8(clear) == 0xffff) continue;  // nothing to lay
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i lo = blend_two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blend_two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
        // In a mixed group the clear pixels get d back: the formula would turn 255 into 254.
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    for (; x < w; ++x) dst[x] = blend_one(src[x], dst[x]);
}
#else
void blend_row(const uint32_t* src, uint32_t* dst, int w) {
    for (int x = 0; x < w; ++x) dst[x] = blend_one(src[x], dst[x]);
}
#endif

}  // namespace

void blend_over(const uint32_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int w, int h) {
    for (int y = 0; y < h; ++y) blend_row(src + static_cast<long>(y) * src_pitch, dst + static_cast<long>(y) * dst_pitch, w);
}

}  // namespace sb::sdl
