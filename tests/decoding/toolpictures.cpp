// SPDX-License-Identifier: MIT
#include "toolpictures.h"

#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tessik::test {

// Turns PNG or JPEG bytes into HEIF, AVIF or JPEG XL bytes by running a command-line encoder.
// losslessByTool() chooses the options, encodes the picture as a PNG and hands both to
// encodedByTool(), which passes the data through files in a temporary directory. A missing tool, a
// failed run and an empty output all come back as an empty array, and the text in `why` tells them
// apart.
QString toolSuffix(ToolFormat format)
{
    switch (format) {
    case ToolFormat::Heif:
        return QStringLiteral("heic");
    case ToolFormat::Avif:
        return QStringLiteral("avif");
    case ToolFormat::Jxl:
        break;
    }
    return QStringLiteral("jxl");
}

QByteArray encodedByTool(ToolFormat format, const QByteArray &input, const char *inputSuffix,
                         const QStringList &options, QString &why)
{
    const char *tool = format == ToolFormat::Heif ? "heif-enc" : format == ToolFormat::Avif ? "avifenc" : "cjxl";
    const char *package = format == ToolFormat::Heif ? "libheif-examples"
        : format == ToolFormat::Avif                 ? "libavif-bin"
                                                     : "libjxl-tools";
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    if (program.isEmpty()) {
        why = QStringLiteral("%1 (%2) is not installed").arg(QLatin1String(tool), QLatin1String(package));
        return {};
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("input.") + QLatin1String(inputSuffix));
    const QString out = dir.filePath(QStringLiteral("output.") + toolSuffix(format));
    writeFileContents(in, input);
    // heif-enc takes its output by -o; the others after the input.
    const QStringList arguments = format == ToolFormat::Heif ? options + QStringList { QStringLiteral("-o"), out, in }
                                                             : QStringList { in, out } + options;
    QProcess process;
    // The program gets its arguments as a list, with no shell between, so paths and options need
    // no quoting.
    process.start(program, arguments);
    // The tool has 60 seconds. A timeout, a crash and a non-zero exit code share one way out, with
    // the tool's standard error as the reason.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why = QLatin1String(tool) + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    // The output has to be read while `dir` lives, since its destructor removes the directory with
    // both files.
    const QByteArray bytes = fileContents(out);
    if (bytes.isEmpty())
        why = QLatin1String(tool) + QStringLiteral(" wrote nothing");
    return bytes;
}

QByteArray losslessByTool(ToolFormat format, const QImage &picture, QString &why)
{
    QStringList options;
    switch (format) {
    case ToolFormat::Heif:
        // Lossless needs full chroma and the identity matrix (the samples are R, G and B).
        options = { QStringLiteral("-L"), QStringLiteral("-p"), QStringLiteral("chroma=444"),
                    QStringLiteral("--matrix_coefficients=0") };
        break;
    case ToolFormat::Avif:
        options = { QStringLiteral("-l") };
        break;
    case ToolFormat::Jxl:
        // A distance of 0 is cjxl's lossless setting.
        options = { QStringLiteral("-d"), QStringLiteral("0") };
        break;
    }
    return encodedByTool(format, encoded(picture, "PNG"), "png", options, why);
}

} // namespace tessik::test
