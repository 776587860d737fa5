// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessik::test {

QString fixturesDir()
{
    return QDir::cleanPath(QStringLiteral(TESSIK_FIXTURES_DIR));
}

QString fixture(const QString &relativePath)
{
    return fixturesDir() + QLatin1Char('/') + relativePath;
}

bool haveFixtures()
{
    return QFileInfo(fixturesDir()).isDir();
}

std::string missingFixturesReason()
{
    return "the picture corpus is not at " + fixturesDir().toStdString()
        + ": set TESSIK_FIXTURES_DIR to its folder (scripts/get-fixtures.sh DIR fetches it)";
}

QStringList casesOrPlaceholder(QStringList cases, const QString &placeholder)
{
    if (cases.isEmpty())
        cases << placeholder;
    return cases;
}

QString testData(const QString &relativePath)
{
    return QStringLiteral(TESSIK_TEST_DATA_DIR) + QLatin1Char('/') + relativePath;
}

QString binDir()
{
    return QStringLiteral(TESSIK_BIN_DIR);
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFileContents(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray encoded(const QImage &image, const char *format, const WriterSettings &settings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(settings.quality);
    writer.setProgressiveScanWrite(settings.progressive);
    writer.setOptimizedWrite(settings.optimized);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

std::string testName(std::string_view file)
{
    std::string name;
    for (const char c : file)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::string visible(std::string_view text)
{
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Every option named in `text`: --long-name and -x, but not parts of words like run-length.
std::set<std::string> optionsIn(const QString &text)
{
    std::set<std::string> options;
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])(--[a-z][a-z-]*[a-z]|-[a-zA-Z])(?![\w]))"));
    for (const QRegularExpressionMatch &match : option.globalMatch(text))
        options.insert(match.captured(1).toStdString());
    return options;
}

bool bindSocketAt(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool makeNullDeviceAt(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool makeFullDeviceAt(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

bool makeBlockDeviceAt(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFBLK | 0600, makedev(240, 123)) == 0;
}

namespace {

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lf = text[i] == '\n';
        const bool loneCr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
        if (lf || loneCr) {
            lines.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

::testing::AssertionResult pageEquals(std::string_view expected, std::string_view actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const auto want = splitLines(expected);
    const auto got = splitLines(actual);
    const size_t common = std::min(want.size(), got.size());
    size_t line = 0;
    while (line < common && want[line] == got[line])
        ++line;
    auto failure = ::testing::AssertionFailure();
    failure << "pages differ (" << expected.size() << " bytes expected, " << actual.size()
            << " bytes written); first difference in line " << line + 1 << "\n";
    failure << "  expected: " << (line < want.size() ? visible(want[line]) : "<end of page>") << "\n";
    failure << "  actual:   " << (line < got.size() ? visible(got[line]) : "<end of page>");
    return failure;
}

} // namespace tessik::test
