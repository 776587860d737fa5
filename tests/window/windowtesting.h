// SPDX-License-Identifier: MIT
#pragma once

// Scripted stand-ins for the desktop: dialogs that answer from a queue and record what they
// were asked, and an opener that records what it was asked to open.

#include "dialogs.h"
#include "documentopener.h"
#include "frmMain.h"
#include "madepictures.h"
#include "testsupport.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace tessik::test {

struct FileRequest
{
    bool save = false;
    QString title;
    QList<platform::FileFilter> filters;
    QString defaultSuffix;
    QString suggested;
};

struct Message
{
    QString title;
    QString text;
};

class ScriptedDesktop final : public platform::FileChooser,
                              public platform::ColorChooser,
                              public platform::FontChooser,
                              public platform::MessageReporter,
                              public platform::DocumentOpener
{
public:
    // Answers, taken in order; an empty queue answers Cancel.
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<std::optional<uint32_t>> colorAnswers;
    std::deque<std::optional<QString>> faceAnswers;

    std::vector<FileRequest> fileRequests;
    std::vector<uint32_t> colorRequests;
    int faceRequests = 0;
    std::vector<Message> messages;
    QStringList opened;

    std::optional<QString> openFile(const QString &title, const QList<platform::FileFilter> &filters) override
    {
        fileRequests.push_back({ false, title, filters, {}, {} });
        return next(fileAnswers);
    }
    std::optional<QString> saveFile(const QString &title, const QList<platform::FileFilter> &filters,
                                    const QString &defaultSuffix, const QString &suggested) override
    {
        fileRequests.push_back({ true, title, filters, defaultSuffix, suggested });
        return next(fileAnswers);
    }
    std::optional<uint32_t> chooseColor(uint32_t initial) override
    {
        colorRequests.push_back(initial);
        return next(colorAnswers);
    }
    std::optional<QString> chooseFace() override
    {
        ++faceRequests;
        return next(faceAnswers);
    }
    void showWarning(const QString &title, const QString &text) override { messages.push_back({ title, text }); }
    bool open(const QString &target) override
    {
        opened << target;
        return true;
    }

    window::Services services() { return { this, this, this, this, this }; }

private:
    template<typename T> static std::optional<T> next(std::deque<std::optional<T>> &answers)
    {
        std::optional<T> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

} // namespace tessik::test

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <stdexcept>

namespace tessik::test {

// The control of `window` with this object name; the test fails (by exception) without it.
template<typename T> T *control(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString());
    return found;
}

// A 127 x 64 bitmap, the picture the window tests load.
inline QString smallPicture()
{
    return madeBitmap();
}

// 435 x 353 pixels: 353 rows, after each of which a watching test sees the window.
inline QString largePicture()
{
    return madeLargeBitmap();
}

// Drags `data` onto `window` as a file manager or a web browser does: the enter, a move and
// the drop, offering `possible` and proposing `proposed`. The window must take the enter and
// the move as copies, and the drop when it took the enter; the drop's action, or none when the
// enter was refused.
inline std::optional<Qt::DropAction> sendDrop(QWidget &window, QMimeData &data,
                                              Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction,
                                              Qt::DropAction proposed = Qt::MoveAction)
{
    QDragEnterEvent enter(QPoint(10, 10), possible, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    enter.ignore();
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return std::nullopt;
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(12, 12), possible, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(proposed);
    QApplication::sendEvent(&window, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent dropped(QPointF(12, 12), possible, &data, Qt::LeftButton, Qt::NoModifier);
    dropped.setDropAction(proposed);
    QApplication::sendEvent(&window, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    return dropped.dropAction();
}

// The panel ("pnlPanel(n)") that is really in front: the last of the panels among the
// container's children, whose order is the stacking order.
inline int panelInFront(const QWidget &window)
{
    const QWidget *container = control<QWidget>(window, QStringLiteral("Picture1"));
    int front = -1;
    for (const QObject *child : container->children()) {
        const QString name = child->objectName();
        if (name.startsWith(QLatin1String("pnlPanel(")))
            front = name.mid(9, 1).toInt();
    }
    return front;
}

} // namespace tessik::test
