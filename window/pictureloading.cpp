// SPDX-License-Identifier: MIT
#include "pictureloading.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <thread>

namespace tessik::window {

namespace {

// Runs a slow piece of work on a second thread while a nested event loop keeps the calling thread
// handling events. An event filter on the whole application, in place around that loop, swallows
// input meant for one window and remembers a request to close it. When the work ends, the loop is
// left, the thread joined, and the cursor and this flag put back, and only then is a remembered
// close posted.
bool loading = false;

// Holds back the user's input to one window while a picture loads.
class InputHold final : public QObject
{
public:
    explicit InputHold(QWidget &window)
        : m_window(&window)
    {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isInput(event->type()))
            return false;
        const auto *widget = qobject_cast<QWidget *>(watched);
        // Shortcut events go to action and shortcut objects, which are not widgets, so they are
        // held here whatever window they belong to. Other input to such objects passes on and is
        // judged when it reaches a widget.
        if (!widget)
            return event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride;
        if (m_window && (widget == m_window || m_window->isAncestorOf(widget))) {
            // A close asked for meanwhile is carried out once the picture is in place.
            if (event->type() == QEvent::Close && widget == m_window)
                m_closeAsked = true;
            // An ignored close event leaves the window open.
            event->ignore();
            return true;
        }
        return false;
    }

public:
    bool closeAsked() const { return m_closeAsked; }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

    QPointer<QWidget> m_window;
    bool m_closeAsked = false;
};

} // namespace

bool loadingPicture()
{
    return loading;
}

void loadOffTheWindow(QWidget &window, const std::function<void()> &work)
{
    loading = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool closeAsked = false;
    {
        InputHold hold(window);
        QEventLoop waiting;
        std::thread worker([&] {
            work();
            // The quit is posted, not called: work that ends before exec() has begun would
            // otherwise quit a loop not yet running, and the wait would never end.
            QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
        });
        waiting.exec();
        worker.join();
        closeAsked = hold.closeAsked();
    }
    QApplication::restoreOverrideCursor();
    loading = false;
    // Posted so that the close cannot run inside this call, before the caller has the result.
    if (closeAsked)
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
}

} // namespace tessik::window
