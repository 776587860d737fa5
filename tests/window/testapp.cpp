// SPDX-License-Identifier: MIT
// The application object every widget test needs, made once before the first test.

#include "testsupport.h"

#include <QApplication>

namespace {

const ::testing::Environment *const application
    = ::testing::AddGlobalTestEnvironment(new tessik::test::ApplicationEnvironment<QApplication>);

} // namespace
