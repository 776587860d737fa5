// SPDX-License-Identifier: MIT
// A GUI application for the whole test program: the metafile player needs one for its fonts,
// and Qt's image readers for their plugins. Linked into the test programs that decode pictures.

#include "testsupport.h"

#include <QGuiApplication>

namespace {

const ::testing::Environment *const application
    = ::testing::AddGlobalTestEnvironment(new tessik::test::ApplicationEnvironment<QGuiApplication>);

} // namespace
