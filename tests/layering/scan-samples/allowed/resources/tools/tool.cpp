// SPDX-License-Identifier: MIT
// The drawing tools are exempt as well.
#include <QtWidgets/QApplication>
