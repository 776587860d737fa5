// SPDX-License-Identifier: MIT
#include "qtdialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tessik::platform {

QString withDefaultSuffix(const QString &path, const QString &suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

QStringList filterPatterns(const FileFilter &filter)
{
    QStringList patterns;
    for (const QString &pattern : filter.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << pattern.trimmed();
    return patterns;
}

bool isFontAlias(const QString &family)
{
    static const QStringList aliases = { "monospace", "mono",    "sans-serif", "sans serif", "sans", "serif",
                                         "cursive",   "fantasy", "system-ui",  "emoji",      "math", "fangsong" };
    return aliases.contains(plainFamilyName(family), Qt::CaseInsensitive);
}

QStringList browserFaceNames(const QStringList &families)
{
    QStringList faces;
    for (const QString &family : families) {
        const QString plain = plainFamilyName(family);
        if (!plain.isEmpty() && !isFontAlias(plain) && !faces.contains(plain, Qt::CaseInsensitive))
            faces << plain;
    }
    faces.sort(Qt::CaseInsensitive);
    return faces;
}

QStringList fixedPitchScalableFaces()
{
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && QFontDatabase::isScalable(family)
            && !QFontDatabase::isPrivateFamily(family))
            families << family;
    }
    return browserFaceNames(families);
}

namespace {

// The toolkit's filter strings. The user sees each description as it is written (the dialog
// hides the pattern list we append); the patterns also match upper-case extensions, since
// file names are case-sensitive here and pictures often come as LOGO.BMP.
QStringList qtFilters(const QList<FileFilter> &filters)
{
    QStringList result;
    for (const FileFilter &filter : filters) {
        QStringList patterns;
        for (const QString &pattern : filterPatterns(filter)) {
            patterns << pattern;
            if (pattern.toUpper() != pattern)
                patterns << pattern.toUpper();
        }
        result << filter.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

std::optional<QString> runFileDialog(QFileDialog &dialog, const QList<FileFilter> &filters)
{
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtFilters(filters));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QtDialogs::QtDialogs(QWidget *parent)
    : m_parent(parent)
{
}

std::optional<QString> QtDialogs::openFile(const QString &title, const QList<FileFilter> &filters)
{
    QFileDialog dialog(m_parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, filters);
}

std::optional<QString> QtDialogs::saveFile(const QString &title, const QList<FileFilter> &filters,
                                           const QString &defaultSuffix, const QString &suggested)
{
    QFileDialog dialog(m_parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    const std::optional<QString> path = runFileDialog(dialog, filters);
    // Native dialogs may ignore the default suffix; add it here as well.
    if (!path)
        return std::nullopt;
    return withDefaultSuffix(*path, defaultSuffix);
}

std::optional<uint32_t> QtDialogs::chooseColor(uint32_t initial)
{
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, m_parent);
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8)
        | (static_cast<uint32_t>(chosen.blue()) << 16);
}

std::optional<QString> QtDialogs::chooseFace()
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Fixed-pitch font face:"), &dialog));
    auto *list = new QListWidget(&dialog);
    list->addItems(fixedPitchScalableFaces());
    if (list->count() > 0)
        list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr)
        return std::nullopt;
    return list->currentItem()->text();
}

void QtDialogs::showWarning(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

} // namespace tessik::platform
