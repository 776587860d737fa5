// SPDX-License-Identifier: MIT
#pragma once

// An enhanced metafile the test wrote, read and drawn onto white for the drawing tests to look at.

#include "emf/emfplayer.h"
#include "vectordrawing.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSize>

namespace tessik::test {

// Reads `bytes` and draws them at `size` (the natural size when empty) onto white; a picture
// that cannot be read fails the test and gives a null image.
inline DrawnPicture renderedEmf(const QByteArray &bytes, QSize size = QSize())
{
    const decoding::EmfReadResult read = decoding::readEmf(bytes);
    if (!read.ok()) {
        ADD_FAILURE() << read.errorMessage().toStdString();
        return {};
    }
    return drawnOnWhite(*read.value(), size.isEmpty() ? read.value()->naturalSize() : size);
}

} // namespace tessik::test
