// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tessik::cli {

// A bar on standard error, redrawn only when the percentage changes.
class ProgressBar
{
public:
    explicit ProgressBar(bool shown)
        : m_shown(shown)
    {
    }

    bool shown() const { return m_shown; }

    void update(uint64_t done, uint64_t total);

    // Takes the bar off its line, so a message can be written there; the next update draws it
    // again.
    void clear();

private:
    bool m_shown;
    int m_percent = -1;
};

} // namespace tessik::cli
