// SPDX-License-Identifier: MIT
// Old pages replaced from several threads at once: a reader that opened one keeps reading it
// whole, and their space is left to one helper process, not one per page.

#include "pagefile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using tessik::platform::PageFile;
using tessik::test::fileContents;
using tessik::test::writeFileContents;

namespace {

// This process's children that free old pages, known by the name they are started under.
int helpersOfThisProcess()
{
    int count = 0;
    // The whole line is compared below, number included, so parent 123 is not taken for 1234.
    const std::string parent = "PPid:\t" + std::to_string(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString process = QStringLiteral("/proc/") + pid;
        // A directory without a status file, or a process that ended since the listing, gives a
        // stream that reads nothing, and `ours` stays false.
        std::ifstream status((process + "/status").toStdString());
        bool ours = false;
        for (std::string line; std::getline(status, line);)
            ours |= line == parent;
        // The kernel ends the argument with a NUL, so the 12 bytes are the 11 characters and that
        // NUL; a further argument would make the texts differ.
        if (ours && fileContents(process + "/cmdline") == QByteArray("tessik-free", 12))
            ++count;
    }
    return count;
}

QByteArray oldContents(int i)
{
    // The filler grows with the number: page 0 has none, page 47 has 141000 bytes.
    return "old page " + QByteArray::number(i) + QByteArray(i * 3000, 'o');
}

TEST(PageRelease, OldPagesOpenElsewhereStayWholeAndOneHelperFreesTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int Pages = 48;
    constexpr int Threads = 4;
    std::vector<int> readers;
    for (int i = 0; i < Pages; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.htm").arg(i));
        writeFileContents(path, oldContents(i));
        // Pages 0, 3, 6 up to 45 are opened before a writer starts, so `readers[r]` holds page 3 *
        // r.
        if (i % 3 == 0)
            readers.push_back(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    }
    std::vector<std::thread> writers;
    std::vector<QString> errors(Pages);
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&, t] {
            // Thread 1 takes pages 1, 5, 9 and so on; no two threads share a page or a slot of
            // `errors`, so no lock is needed.
            for (int i = t; i < Pages; i += Threads) {
                PageFile page(dir.filePath(QStringLiteral("p%1.htm").arg(i)));
                if (!page.open() || !page.write("new page " + std::to_string(i)) || !page.commit())
                    errors[static_cast<size_t>(i)] = page.error();
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    for (int i = 0; i < Pages; ++i) {
        EXPECT_EQ(errors[static_cast<size_t>(i)], QString());
        EXPECT_EQ(fileContents(dir.filePath(QStringLiteral("p%1.htm").arg(i))),
                  QByteArray("new page ") + QByteArray::number(i));
    }
    for (size_t r = 0; r < readers.size(); ++r) {
        const QByteArray expected = oldContents(static_cast<int>(r) * 3);
        // One byte more than expected, so that a longer file shows in the count that pread
        // returns.
        QByteArray read(expected.size() + 1, '\0');
        ASSERT_GE(readers[r], 0);
        EXPECT_EQ(::pread(readers[r], read.data(), static_cast<size_t>(read.size()), 0), expected.size());
        read.chop(1);
        EXPECT_EQ(read, expected) << "old page " << r * 3;
        ::close(readers[r]);
    }
    // None is accepted too, as the helper may already have ended.
    EXPECT_LE(helpersOfThisProcess(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), Pages) << "a temporary file was left";
}

} // namespace
