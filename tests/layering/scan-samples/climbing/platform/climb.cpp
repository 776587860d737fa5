// SPDX-License-Identifier: MIT
// Below the window: reaches the dialogs' folder round the include roots.
#include "../dialogs/qtdialogs.h"
