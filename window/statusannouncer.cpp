// SPDX-License-Identifier: MIT
#include "statusannouncer.h"

#include "accessibility.h"

#include <QAccessible>

namespace tessik::window {

StatusAnnouncer::StatusAnnouncer(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("lblStatus"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusAnnouncer::announce(const QString &news)
{
    setText(news);
    QAccessibleEvent named(this, QAccessible::NameChanged);
    tellAssistiveTechnology(named);
    QAccessibleEvent alert(this, QAccessible::Alert);
    tellAssistiveTechnology(alert);
}

} // namespace tessik::window
