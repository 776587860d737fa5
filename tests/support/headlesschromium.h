// SPDX-License-Identifier: MIT
#pragma once

// Debian's chromium in its headless mode, as the tests that hold a page against a browser run
// it. Chromium is found as TESSIK_CHROMIUM (a name on the PATH or an absolute path) or as
// "chromium" on the PATH; a test without it skips with chromiumMissing() as its reason.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace tessik::test {

// The program to run (an absolute path), or empty when there is none.
QString chromiumProgram();

// Why a test that needs Chromium is skipped when chromiumProgram() is empty.
std::string chromiumMissing();

// The arguments every headless run starts with, with `profile` as its profile folder (one of
// the run's own, so that nothing a run leaves behind shapes the next); a run then adds what it
// wants of the page and the page's address.
QStringList headlessChromiumArguments(const QString &profile);

struct ChromiumRun
{
    bool finished = false;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `arguments`, well inside the time a test case has; one that does not
// finish by then is killed, and fails the test.
ChromiumRun runChromium(const QString &program, const QStringList &arguments);

} // namespace tessik::test
