// SPDX-License-Identifier: MIT
#include "platformfailure.h"

#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace tessik::window {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> *held = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // The toolkit's last word before its abort: no platform could be started.
        std::fputs(noDisplayMessage, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The category ("qt.qpa.xcb") is kept in the text, as the default handler would show it.
    const QString shown = context.category != nullptr && qstrcmp(context.category, "default") != 0
        ? QString::fromLatin1(context.category) + QStringLiteral(": ") + text
        : text;
    held->append({ type, shown });
}

} // namespace

void holdPlatformMessages()
{
    static QList<HeldMessage> messages;
    held = &messages;
    previousHandler = qInstallMessageHandler(holdMessage);
}

void releasePlatformMessages()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : *held) {
        switch (message.type) {
        case QtDebugMsg:
            qDebug("%s", qUtf8Printable(message.text));
            break;
        case QtInfoMsg:
            qInfo("%s", qUtf8Printable(message.text));
            break;
        default:
            qWarning("%s", qUtf8Printable(message.text));
            break;
        }
    }
    held->clear();
}

} // namespace tessik::window
