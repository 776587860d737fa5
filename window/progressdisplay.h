#pragma once

#include <QFrame>

class QLabel;

namespace tessik::window {

// The progress well: a sunken frame whose inner 245 x 21 pixels show the cyan globe strip,
// covered by the grey brush picture. The run moves the cover right from 0 to 200 pixels,
// uncovering the globes from the left.
class ProgressDisplay : public QFrame
{
public:
    explicit ProgressDisplay(QWidget *parent = nullptr);

    // The cover's left edge, in pixels from the inner left edge (0 to 200).
    int position() const;
    void setPosition(int position);

    static constexpr int Travel = 200; // the width of the globe strip

    QLabel *imgStat; // the cover

private:
    QWidget *m_inner;
};

} // namespace tessik::window
