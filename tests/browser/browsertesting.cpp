// SPDX-License-Identifier: MIT
#include "browsertesting.h"

#include "pageserver.h"

#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace tessik::test {

namespace {

// Wrapped around a probe's body and written after the picture. The result is written into the
// document as JSON with everything but printable ASCII (and < > &) escaped, so the dump holds
// it without entities; the markers are put together at run time, so the script's own text in
// the dump never matches them.
const char ProbeStart[] = R"(<script>(function(){var r;try{r=(function(){)";
const char ProbeEnd[] = R"(})();}catch(e){r={probeError:String(e)};}
var s=JSON.stringify(r).replace(/[^\x20-\x7e]|[<>&]/g,function(c){return '\\u'+('000'+c.charCodeAt(0).toString(16)).slice(-4);});
var d=document.createElement('div');d.textContent='TESSIK'+'PROBE'+s+'TESSIK'+'END';document.body.appendChild(d);})();</script>)";

void drawPicture(const QString &file, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double dx = x + 0.5 - image.width() / 2.0;
            const double dy = y + 0.5 - image.height() / 2.0;
            image.setPixel(x, y, dx * dx + dy * dy <= 13.0 * 13.0 ? 0xFFFF0000u : 0xFFFFFFFFu);
        }
    }
    ASSERT_TRUE(image.save(file, "BMP")) << file.toStdString();
}

} // namespace

bool fontInstalled(const QString &family)
{
    QProcess list;
    list.start(QStringLiteral("fc-list"), { family, QStringLiteral("family") });
    if (!list.waitForFinished(10000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return false;
    return !list.readAllStandardOutput().trimmed().isEmpty();
}

void BrowserTest::SetUp()
{
    m_chromium = chromiumProgram();
    if (m_chromium.isEmpty())
        GTEST_SKIP() << chromiumMissing();
    ASSERT_TRUE(m_dir.isValid());
    drawPicture(path(QStringLiteral("circle.bmp")), PictureWidth, PictureHeight);
}

std::optional<QJsonObject> BrowserTest::render(const QStringList &options, const char *probe, const RenderHow &how)
{
    const QString name = QStringLiteral("page%1.htm").arg(++m_pages);
    const QString script = QString::fromLatin1(ProbeStart) + QString::fromLatin1(probe) + QString::fromLatin1(ProbeEnd);
    const CliResult cli = runCli(QStringList { QStringLiteral("-q") } + options
                                     + QStringList { QStringLiteral("--after"), script, QStringLiteral("-o"),
                                                     path(name), path(QStringLiteral("circle.bmp")) },
                                 how.cli);
    EXPECT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    if (cli.exitCode != 0)
        return std::nullopt;

    std::optional<PageServer> server;
    QString address = QUrl::fromLocalFile(path(name)).toString();
    if (how.overHttp) {
        server.emplace(m_dir.path());
        EXPECT_NE(server->port(), 0) << "no port for the page server";
        if (server->port() == 0)
            return std::nullopt;
        address = server->address(name);
    }

    // A profile of its own for every run, so nothing a run leaves behind shapes the next.
    QTemporaryDir profile(path(QStringLiteral("profile-XXXXXX")));
    const ChromiumRun chromium
        = runChromium(m_chromium, headlessChromiumArguments(profile.path()) << QStringLiteral("--dump-dom") << address);
    if (!chromium.finished)
        return std::nullopt;
    const QString dump = QString::fromUtf8(chromium.out);
    static const QRegularExpression found(QStringLiteral("TESSIKPROBE(.*?)TESSIKEND"));
    const QRegularExpressionMatch match = found.match(dump);
    EXPECT_TRUE(match.hasMatch()) << "no findings in Chromium's dump; its errors:\n"
                                  << chromium.err.right(2000).toStdString();
    if (!match.hasMatch())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(match.captured(1).toUtf8(), &error);
    EXPECT_TRUE(document.isObject()) << error.errorString().toStdString() << ": " << match.captured(1).toStdString();
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject result = document.object();
    EXPECT_FALSE(result.contains(QStringLiteral("probeError")))
        << result.value(QStringLiteral("probeError")).toString().toStdString();
    if (result.contains(QStringLiteral("probeError")))
        return std::nullopt;
    return result;
}

} // namespace tessik::test
