// SPDX-License-Identifier: MIT
#include "windowkeys.h"

#include "pastedpicture.h"
#include "workingpicture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace tessik::window {

namespace {

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The scale box keeps digits only, at most three: whatever else arrives is taken out before
// the box shows it, and a change that would make more than three digits is refused. (The
// box's own length limit would cut pasted text before its letters are taken out, so the limit
// is kept here.)
class ScaleValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        const auto digits = std::count_if(input.cbegin(), input.cend(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (digits > MaxScaleDigits)
            return Invalid;
        position = static_cast<int>(inputs::scaleTextFilter(QStringView(input).left(position)).size());
        input = inputs::scaleTextFilter(input);
        return Acceptable;
    }

    static constexpr qsizetype MaxScaleDigits = 3;
};

class ScaleKeys final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (text.size() == 1 && text.at(0).unicode() >= 32 && !(key->modifiers() & Qt::ControlModifier)
                && inputs::scaleKeyFilter(text.at(0).unicode()) == 0)
                return true;
            if (isEnter(*key))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// An editable text box takes the paste key itself (so the window's shortcut never sees it):
// when the clipboard has no text for it but may have a picture, the picture is pasted instead.
class PictureIntoTextBoxes final : public QObject
{
public:
    PictureIntoTextBoxes(std::function<void()> paste, QObject *parent)
        : QObject(parent)
        , m_paste(std::move(paste))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
            && isEditable(watched)) {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            if (data && data->text().isEmpty() && mayBringPicture(*data)) {
                m_paste();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Read-only boxes leave the paste key to the window's shortcut.
    static bool isEditable(const QObject *box)
    {
        if (const auto *line = qobject_cast<const QLineEdit *>(box))
            return !line->isReadOnly();
        if (const auto *text = qobject_cast<const QPlainTextEdit *>(box))
            return !text->isReadOnly();
        return false;
    }

    std::function<void()> m_paste;
};

} // namespace

bool EnterPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (auto *button = qobject_cast<QPushButton *>(watched); button && isEnter(*key)) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void makeScaleBox(QLineEdit *box)
{
    box->setValidator(new ScaleValidator(box));
    box->installEventFilter(new ScaleKeys(box));
}

void addTabSwitchKeys(QWidget *window, const std::function<void(int step)> &step)
{
    // One shortcut for each direction, with every spelling of its keys. The platform's key
    // mapper may offer one key press under several of them (X11 gives Ctrl+Shift+Tab as
    // Ctrl+Shift+Backtab and as Ctrl+Backtab), and two shortcuts that both match would leave
    // the press to neither; within one shortcut an ambiguous match still means this one.
    const auto add = [window, &step](const QList<QKeySequence> &keys, int direction) {
        auto *shortcut = new QShortcut(window);
        shortcut->setKeys(keys);
        const auto stepOnce = [step, direction] { step(direction); };
        QObject::connect(shortcut, &QShortcut::activated, window, stepOnce);
        QObject::connect(shortcut, &QShortcut::activatedAmbiguously, window, stepOnce);
    };
    add({ QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) }, 1);
    add({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp) },
        -1);
}

void chainTabOrder(const std::vector<QWidget *> &order)
{
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool mayTakeDrop(const QDropEvent &event)
{
    const QMimeData *data = event.mimeData();
    return (event.possibleActions() & Qt::CopyAction) && data && mayBringPicture(*data);
}

void addPasteKeys(QWidget *window, const std::function<void()> &paste)
{
    QObject::connect(new QShortcut(QKeySequence::Paste, window), &QShortcut::activated, window, paste);
    auto *boxes = new PictureIntoTextBoxes(paste, window);
    for (QLineEdit *box : window->findChildren<QLineEdit *>())
        box->installEventFilter(boxes);
    for (QPlainTextEdit *box : window->findChildren<QPlainTextEdit *>())
        box->installEventFilter(boxes);
}

} // namespace tessik::window
