// SPDX-License-Identifier: MIT
#pragma once

// Below the window: compiles through Qt Gui's include root, and the scan must refuse it.
#include <QtWidgets/QWidget>
