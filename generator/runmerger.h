// SPDX-License-Identifier: MIT
#pragma once

#include "cielab.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessik {

// Merges neighbouring pixels of a row into runs of one colour, so the page needs fewer colour
// tags. A run grows while each next pixel stays within the tolerance (a CIELAB distance) of
// the run's first pixel; it is written in the mean of its pixels when that colour is within
// the tolerance of every one of them, else in its first pixel's colour; and then in the
// nearest colour a three-digit code #RGB names, when that is also within the tolerance (and
// within 1.5) of them all. So every pixel is written in a colour within the tolerance of its own.
//
// A run never crosses a row's end, so each row is merged on its own and rows encoded in bands
// give the same page as one pass. The tolerance each pixel is held to varies a little from
// pixel to pixel (a fixed pattern of the row and column), so the ends of runs in neighbouring
// rows do not line up into visible stripes.
class RunMerger
{
public:
    // Largest tolerance a page option may ask for.
    static constexpr int MaxTolerance = 32;

    // `tolerance` from 0 to MaxTolerance; any other is a caller's fault (asserted).
    explicit RunMerger(int tolerance);

    int tolerance() const { return m_tolerance; }

    // Writes the merged colours of row `row` (width pixels) into out, which may not be colors.
    // Allocates only when a row is wider than every row before.
    void mergeRow(const uint32_t *colors, size_t width, uint64_t row, uint32_t *out);

    // The colour mergeRow writes the last pixel of the row in (0 for an empty row).
    uint32_t lastColor(const uint32_t *colors, size_t width, uint64_t row);

private:
    // The row's changes of colour and their CIELAB, for labAt.
    void labRow(const uint32_t *colors, size_t width);
    // The CIELAB of pixel k of the row labRow was given.
    Lab labAt(size_t k) const
    {
        const uint32_t change = m_changeOf[k];
        return { m_l[change], m_a[change], m_b[change] };
    }
    // Calls runEnd(begin, end, mixed) for each run of the row, left to right; mixed tells
    // whether the run has pixels of more than one colour. Needs labRow first.
    template<typename RunEnd> void findRuns(const uint32_t *colors, size_t width, uint64_t row, RunEnd &&runEnd) const;
    // The colour a run is written in.
    uint32_t runColor(const uint32_t *colors, size_t begin, size_t end, bool mixed) const;
    // Whether color is within the limit (squared) of every pixel from begin to end.
    bool withinAll(Lab color, size_t begin, size_t end, float squaredLimit) const;

    int m_tolerance;
    float m_levels[16]; // squared tolerances of the pattern's sixteen levels
    float m_meanLimit; // squared, for a run's mean
    float m_shortLimit; // squared, for a run's short code
    std::vector<uint32_t> m_changes; // the colours of the row that differ from the pixel before
    std::vector<uint32_t> m_changeOf; // for each pixel, the last change at or before it
    std::vector<float> m_l; // the changes in CIELAB, each part in an array of its own
    std::vector<float> m_a;
    std::vector<float> m_b;
};

} // namespace tessik
