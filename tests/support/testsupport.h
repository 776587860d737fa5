// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessik::test {

// The folder of the picture corpus (the real-world bitmaps, icons, metafiles and reference
// pictures that stay outside the repository, set by TESSIK_FIXTURES_DIR), and a file inside it.
QString fixturesDir();
QString fixture(const QString &relativePath);

// Whether the corpus folder is there, and the one line a test skips with when it is not.
bool haveFixtures();
std::string missingFixturesReason();

// The cases of a suite whose cases are found in the corpus: `cases`, or while there are none
// (the corpus is missing) the one case `placeholder`, so that the suite is still instantiated and
// its one test shows as skipped. Such a suite's fixture derives from CorpusTestWithParam.
template<typename T> std::vector<T> casesOrPlaceholder(std::vector<T> cases, T placeholder)
{
    if (cases.empty())
        cases.push_back(std::move(placeholder));
    return cases;
}
QStringList casesOrPlaceholder(QStringList cases, const QString &placeholder);
// The name of the placeholder case: what its test name ends in.
inline constexpr const char *missingCorpusCase = "no_corpus";

// The fixture of a parameterized suite that reads the corpus: it skips, naming the setting, when
// the corpus is missing. (A plain test starts with TESSIK_SKIP_WITHOUT_FIXTURES() instead.)
template<typename T> class CorpusTestWithParam : public ::testing::TestWithParam<T>
{
protected:
    void SetUp() override
    {
        if (!haveFixtures())
            GTEST_SKIP() << missingFixturesReason();
    }
};

// Files kept with the tests (tests/data).
QString testData(const QString &relativePath);

// Where the built programs are (build/bin).
QString binDir();

// The bytes of a file, or "<unreadable>" when it cannot be read.
QByteArray fileContents(const QString &path);

// Writes `bytes` as the whole file; fails the current test when it cannot.
void writeFileContents(const QString &path, const QByteArray &bytes);

// How Qt's writer is to write a picture.
struct WriterSettings
{
    int quality = -1; // 0 to 100, or -1 for the writer's own
    bool progressive = false; // JPEG: progressive scans
    bool optimized = false; // JPEG: optimised Huffman tables
};

// `image` saved in the image format `format` ("PNG", "BMP"...), by Qt's writer with `settings`;
// fails the current test when it cannot be.
QByteArray encoded(const QImage &image, const char *format, const WriterSettings &settings = {});

// Appends `value` in little-endian byte order, as 2 or 4 bytes: for building binary files.
void put16(QByteArray &out, quint32 value);
void put32(QByteArray &out, quint32 value);

// Every option named in `text`: --long-name and -x, but not parts of words like run-length.
std::set<std::string> optionsIn(const QString &text);

// Makes a Unix domain socket at `path`, as a target that is not a file; false when it cannot.
bool bindSocketAt(const QString &path);

// Makes a character device node at `path` with the null device's numbers (so what is written to
// it goes nowhere), or a block device node with numbers of the range kept for local use (which
// no disk has); false when device nodes cannot be made here.
bool makeNullDeviceAt(const QString &path);
bool makeBlockDeviceAt(const QString &path);
// The same with the full device's numbers: every write to it fails as on a full disk.
bool makeFullDeviceAt(const QString &path);

// Compares two pages line by line (lines split after each line feed or lone carriage return)
// and, on a difference, reports the first line that differs with both versions shown
// with their control characters visible.
::testing::AssertionResult pageEquals(std::string_view expected, std::string_view actual);

// Shows control characters (CR, LF, tab, others as \xNN) so a failure message is readable.
std::string visible(std::string_view text);

// A file name as a test case name: every character but ASCII letters and digits becomes '_'.
std::string testName(std::string_view file);

// Makes the toolkit's application object before the first test and drops it after the last:
// QGuiApplication for tests that draw text or load pixmaps, QApplication for widget tests.
// The tests run on the offscreen platform. Register it once per test program:
//   const auto *app = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<QGuiApplication>);
template<typename Application> class ApplicationEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tessik-test";
        static char *argv[] = { name, nullptr };
        if (!Application::instance())
            m_app = std::make_unique<Application>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<Application> m_app;
};

} // namespace tessik::test

// Shows a QString in test failure messages as its text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Skips the current test, naming the setting, when the picture corpus is missing.
#define TESSIK_SKIP_WITHOUT_FIXTURES()                                                                                 \
    if (!::tessik::test::haveFixtures())                                                                               \
    GTEST_SKIP() << ::tessik::test::missingFixturesReason()

#define EXPECT_PAGE_EQ(expected, actual) EXPECT_TRUE(::tessik::test::pageEquals((expected), (actual)))
