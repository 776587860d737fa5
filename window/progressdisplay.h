// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

class QLabel;

namespace tessik::window {

// The progress well: a sunken frame whose inner 245 x 21 pixels show the cyan globe strip,
// covered by a face in the window colour with the brush at its left end. The run moves the cover right from 0 to 200
// pixels, uncovering the globes from the left. Assistive technology sees a progress bar whose value is the share
// uncovered, in percent.
class ProgressDisplay : public QFrame
{
    Q_OBJECT

public:
    explicit ProgressDisplay(QWidget *parent = nullptr);

    // The cover's left edge, in pixels from the inner left edge (0 to 200).
    int position() const;
    void setPosition(int position);
    // The position as a percentage of the travel.
    int percent() const { return position() * 100 / Travel; }

    static constexpr int Travel = 200; // the width of the globe strip

private:
    QWidget *m_cover;
    QWidget *m_inner;
};

} // namespace tessik::window
