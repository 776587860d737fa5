// SPDX-License-Identifier: MIT
#pragma once

#include "picturelabel.h"
#include "tessikresources.h"

#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace tessik::window {

// Positions inside the window's container are measured in twips, 15 to the pixel.
inline constexpr int TwipsPerPixel = 15;

// A horizontal position in pixels (possibly fractional) as whole twips.
inline int twipsFromPixels(double pixels)
{
    return static_cast<int>(std::lround(pixels * TwipsPerPixel));
}

inline constexpr int TabCount = static_cast<int>(resources::tabNames.size());

// The width in twips of the band each tab takes a click in, a little wider than a drawn tab.
inline constexpr int TabBandTwips = 1227;

// The tab (0 Files, 1 Web Page, 2 Font / Fill, 3 Extra Html, 4 About) that a release at `x`
// twips from the strip's left edge selects, or -1 for none. The last band runs to the strip's
// right edge.
inline int tabForTwips(int x)
{
    return x <= 0 ? -1 : std::min((x - 1) / TabBandTwips, TabCount - 1);
}

// The tab strip: five tabs drawn from the palette, the current one in front. A click
// reports its position (released(), see tabForTwips); with the focus, the arrow keys, Home
// and End choose a tab (tabChosen()). A focus frame marks the current tab while it has the
// focus. Assistive technology sees a page-tab list of five page tabs (accessibility.h).
class TabStrip final : public PictureLabel
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

    // The tab drawn in front (0 to 4).
    int current() const { return m_current; }
    // Shows `tab` (0 to 4) in front; picture tab + 1 of the resources.
    void setCurrent(int tab);

    // The width each tab is drawn (81 pixels in the designed font; it grows with the font).
    void setTabWidth(int pixels);
    // The tab under a release at `x` twips from the strip's left edge, as tabForTwips, with
    // the bands grown as the tabs are; -1 for none.
    int tabAt(int x) const;

    // The name on tab `tab` ("Files", "Web Page", ...).
    static QString tabName(int tab);
    // The band of tab `tab` in the strip's own coordinates.
    QRect tabRect(int tab) const;
    // Where tab `tab` is drawn (its edges included), and where and in which font its name is.
    QRect drawnTabRect(int tab) const;
    QRect captionRect(int tab) const;
    QFont captionFont(int tab) const;

signals:
    void tabChosen(int tab);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The row of the page's top edge, the strip's last.
    int baseLine() const { return height() - 1; }

    int m_current = 0;
    int m_tabWidth = resources::tabPixels;
};

} // namespace tessik::window
