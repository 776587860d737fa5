// SPDX-License-Identifier: MIT
// tessik-cli --output-dir over pages of an earlier run: the new pages are the ones an empty
// folder gets, an old page with another name stays whole under it, and the space of the rest
// is freed by at most one helper process, which ends on its own.

#include "clitesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using tessik::test::CliResult;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::writeFileContents;
using tessik::test::writeNoisePicture;

namespace {

// Makes this process the one that collects processes its children leave behind, for as long as
// it lives; a test that ends puts it back.
class CollectingOrphans
{
public:
    CollectingOrphans() { m_set = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }
    ~CollectingOrphans()
    {
        reap(0);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
    }
    bool isSet() const { return m_set; }

    // Collects the processes left behind until none is left or `milliseconds` have passed; how
    // many there were, or -1 when some were still running at the end.
    int reap(int milliseconds)
    {
        int count = 0;
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
            if (pid > 0) {
                ++count;
                continue;
            }
            if (pid < 0 && errno == ECHILD)
                return count;
            if (timer.elapsed() > milliseconds)
                return -1;
            QThread::msleep(10);
        }
    }

private:
    bool m_set = false;
};

QStringList pagesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(CliBatchReplace, ReplacesOldPagesFreeingThemThroughOneHelperAtMost)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : { "fresh", "out", "kept" })
        ASSERT_TRUE(root.mkdir(folder));

    // More pictures than a helper per page would keep apart, one of them large enough that its
    // old page takes real space to free.
    constexpr int Pictures = 40;
    QStringList pictures;
    for (int i = 0; i < Pictures; ++i) {
        const QString name = root.filePath(QStringLiteral("p%1.bmp").arg(i));
        writeNoisePicture(name, i == 0 ? 900 : 24 + i, i == 0 ? 700 : 18, static_cast<quint32>(i + 3));
        pictures << name;
    }
    const CliResult fresh = runCli(QStringList { "-q", "--output-dir", root.filePath("fresh") } + pictures);
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();

    // Old pages, every fifth with a second name that a reader holds on to.
    QStringList kept;
    for (int i = 0; i < Pictures; ++i) {
        const QString page = root.filePath(QStringLiteral("out/p%1.htm").arg(i));
        writeFileContents(page, QByteArray("old page ") + QByteArray::number(i) + QByteArray(i * 500, 'o'));
        if (i % 5 == 0) {
            const QString link = root.filePath(QStringLiteral("kept/p%1.htm").arg(i));
            ASSERT_EQ(::link(QFile::encodeName(page).constData(), QFile::encodeName(link).constData()), 0);
            kept << link;
        }
    }

    CollectingOrphans orphans;
    if (!orphans.isSet())
        GTEST_SKIP() << "this system does not let a process collect its children's helpers";
    const CliResult replaced = runCli(QStringList { "-q", "--output-dir", root.filePath("out") } + pictures);
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    const int helpers = orphans.reap(30000);
    EXPECT_NE(helpers, -1) << "a helper was still running 30 s after the batch";
    EXPECT_LE(helpers, 1) << "one helper per page instead of one per run";

    ASSERT_EQ(pagesIn(root.filePath("out")), pagesIn(root.filePath("fresh")));
    for (const QString &page : pagesIn(root.filePath("fresh")))
        EXPECT_EQ(fileContents(root.filePath("out/" + page)), fileContents(root.filePath("fresh/" + page)))
            << page.toStdString();
    for (const QString &link : kept) {
        const int i = QFileInfo(link).baseName().mid(1).toInt();
        EXPECT_EQ(fileContents(link), QByteArray("old page ") + QByteArray::number(i) + QByteArray(i * 500, 'o'))
            << link.toStdString();
    }
}

} // namespace
