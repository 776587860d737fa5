// SPDX-License-Identifier: MIT
// Module-qualified Qt Gui and Core headers are fine below the window.
#include <QtCore/QString>
#include <QtGui/QImage>
