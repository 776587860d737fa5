// SPDX-License-Identifier: MIT
#include "progressbar.h"

#include <cstdio>
#include <string>

namespace tessik::cli {

void ProgressBar::update(uint64_t done, uint64_t total)
{
    if (!m_shown || total == 0)
        return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == m_percent)
        return;
    m_percent = percent;
    constexpr int Width = 40;
    const int filled = percent * Width / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(Width - filled), '.').c_str(), percent);
    std::fflush(stderr);
}

void ProgressBar::clear()
{
    if (m_shown && m_percent >= 0)
        std::fprintf(stderr, "\r\033[K");
    m_percent = -1;
}

} // namespace tessik::cli
