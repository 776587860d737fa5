// SPDX-License-Identifier: MIT
#include "optionwatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace tessik::window {

void watchOptionControls(QWidget &container, QObject &context, const std::function<void()> &changed,
                         const QList<QLineEdit *> &except)
{
    for (QLineEdit *box : container.findChildren<QLineEdit *>()) {
        if (!except.contains(box))
            QObject::connect(box, &QLineEdit::textChanged, &context, changed);
    }
    for (QCheckBox *box : container.findChildren<QCheckBox *>())
        QObject::connect(box, &QCheckBox::toggled, &context, changed);
    for (QRadioButton *option : container.findChildren<QRadioButton *>())
        QObject::connect(option, &QRadioButton::toggled, &context, changed);
    for (QComboBox *list : container.findChildren<QComboBox *>())
        QObject::connect(list, &QComboBox::currentIndexChanged, &context, changed);
    for (QPlainTextEdit *box : container.findChildren<QPlainTextEdit *>())
        QObject::connect(box, &QPlainTextEdit::textChanged, &context, changed);
}

} // namespace tessik::window
