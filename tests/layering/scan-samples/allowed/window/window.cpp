// SPDX-License-Identifier: MIT
// The window may use Widgets in any form.
#include <QtWidgets/QWidget>
