// The metafile player needs a GUI application for its fonts.

#include "testsupport.h"

#include <QGuiApplication>

namespace {

const ::testing::Environment *const application =
    ::testing::AddGlobalTestEnvironment(new tessik::test::ApplicationEnvironment<QGuiApplication>);

} // namespace
