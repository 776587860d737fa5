// SPDX-License-Identifier: MIT
#include "headlesschromium.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace tessik::test {

namespace {

// Each Chromium run must end well inside the time a test case has.
constexpr int ChromiumTimeoutMs = 40000;

QString chromiumName()
{
    return qEnvironmentVariable("TESSIK_CHROMIUM", QStringLiteral("chromium"));
}

} // namespace

QString chromiumProgram()
{
    const QString named = chromiumName();
    if (const QFileInfo file(named); file.isAbsolute())
        return file.isExecutable() && file.isFile() ? named : QString();
    return QStandardPaths::findExecutable(named);
}

std::string chromiumMissing()
{
    return "Chromium not found (looked for \"" + chromiumName().toStdString()
        + "\"): install Debian's chromium (scripts/install-deps.sh) or set TESSIK_CHROMIUM";
}

QStringList headlessChromiumArguments(const QString &profile)
{
    QStringList arguments = { QStringLiteral("--headless"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--user-data-dir=") + profile };
    // Chromium refuses to start its sandbox as root.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

ChromiumRun runChromium(const QString &program, const QStringList &arguments)
{
    QProcess chromium;
    chromium.start(program, arguments);
    ChromiumRun run;
    run.finished = chromium.waitForFinished(ChromiumTimeoutMs);
    if (!run.finished) {
        chromium.kill();
        chromium.waitForFinished();
        ADD_FAILURE() << "Chromium did not finish";
    }
    run.out = chromium.readAllStandardOutput();
    run.err = chromium.readAllStandardError();
    return run;
}

} // namespace tessik::test
