// tessik: the desktop window that turns a picture into a coloured ASCII-art web page.

#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessik"));
    tessik::window::frmMain window;
    window.show();
    return QApplication::exec();
}
