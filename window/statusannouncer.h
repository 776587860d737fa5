// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace tessik::window {

// Where the window tells assistive technology what an action came to ("Page written: NAME",
// or the error): a label of no size, so nothing is drawn, that a screen reader sees as an
// alert whose name is the news. Each announce() sends the name change and shows the alert
// again, so the same news twice is read twice.
class StatusAnnouncer final : public QLabel
{
    Q_OBJECT

public:
    explicit StatusAnnouncer(QWidget *parent = nullptr);

    void announce(const QString &news);
};

} // namespace tessik::window
