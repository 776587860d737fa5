// SPDX-License-Identifier: MIT
#include "optionsform.h"

#include "modColor.h"
#include "panels.h"
#include "workingpicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tessik::window {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

void showPath(QLineEdit *box, const QString &path)
{
    box->setText(QDir::toNativeSeparators(path));
}

} // namespace

WindowOptions readOptions(const OptionControls &controls)
{
    const FilesPanel &files = *controls.files;
    const WebPagePanel &webPage = *controls.webPage;
    const FontFillPanel &fontFill = *controls.fontFill;
    const ExtraHtmlPanel &extraHtml = *controls.extraHtml;

    RunRequest run;
    run.pictureFile = files.txtPicfile()->text();
    run.htmlFile = files.txtHtmlfile()->text();
    run.scale = inputs::scaleValue(files.txtScale()->text());
    run.useAscii = fontFill.chkAscii()->isChecked();
    run.asciiFile = fontFill.txtAscii()->text();
    run.launchBrowser = controls.launchBrowser->isChecked();

    PageOptions options;
    options.title = utf8(webPage.txtTitle()->text());
    options.useBackgroundImage = webPage.chkBgimage()->isChecked();
    options.backgroundImage = utf8(webPage.txtBgimage()->text());
    options.addLink = webPage.chkLink()->isChecked();
    options.linkAddress = utf8(webPage.txtLink()->text());
    options.backgroundColor = utf8(webPage.txtBgcolor()->text());
    options.center = webPage.chkCenter()->isChecked();
    for (size_t i = 0; i < fontFill.optFixtag().size(); ++i) {
        if (fontFill.optFixtag()[i]->isChecked())
            options.setFixedTag(static_cast<int>(i));
    }
    options.fontFace = utf8(fontFill.txtFontface()->text());
    options.fontSize = utf8(fontFill.cboFsize()->currentText());
    options.fill = utf8(fontFill.txtFill()->text());
    // A tick without a file leaves the fill in use.
    options.asciiMode = run.useAscii && !run.asciiFile.isEmpty();
    options.bold = fontFill.chkBold()->isChecked();
    options.italic = fontFill.chkItalic()->isChecked();
    options.underline = fontFill.chkUnder()->isChecked();
    options.strike = fontFill.chkStrike()->isChecked();
    options.small = fontFill.chkSmall()->isChecked();
    options.large = fontFill.chkLarge()->isChecked();
    options.subscript = fontFill.chkSub()->isChecked();
    options.superscript = fontFill.chkSup()->isChecked();
    options.headTags = utf8(extraHtml.txtAdd()[0]->toPlainText());
    options.beforePicture = utf8(extraHtml.txtAdd()[1]->toPlainText());
    options.afterPicture = utf8(extraHtml.txtAdd()[2]->toPlainText());
    options.colorTolerance = controls.tolerance->value();
    return WindowOptions { std::move(options), std::move(run) };
}

void showOptions(const OptionControls &controls, const WindowOptions &shown)
{
    const PageOptions &options = shown.page;
    const RunRequest &run = shown.run;
    FilesPanel &files = *controls.files;
    WebPagePanel &webPage = *controls.webPage;
    FontFillPanel &fontFill = *controls.fontFill;
    ExtraHtmlPanel &extraHtml = *controls.extraHtml;

    showPath(files.txtPicfile(), run.pictureFile);
    showPath(files.txtHtmlfile(), run.htmlFile);
    files.txtScale()->setText(QString::number(run.scale));
    webPage.txtTitle()->setText(fromUtf8(options.title));
    webPage.chkBgimage()->setChecked(options.useBackgroundImage);
    showPath(webPage.txtBgimage(), fromUtf8(options.backgroundImage));
    webPage.chkLink()->setChecked(options.addLink);
    webPage.txtLink()->setText(fromUtf8(options.linkAddress));
    webPage.txtBgcolor()->setText(fromUtf8(options.backgroundColor));
    // A colour code that is none shows as black.
    webPage.showSwatch(uint32_t(std::max<int64_t>(modColor::colorOfCode(options.backgroundColor), 0)));
    webPage.chkCenter()->setChecked(options.center);
    for (size_t i = 0; i < fontFill.optFixtag().size(); ++i) {
        const std::optional<FixedTagPair> pair = fixedTagPair(static_cast<int>(i));
        if (pair && pair->open == options.fixTagOpen)
            fontFill.optFixtag()[i]->setChecked(true);
    }
    fontFill.txtFontface()->setText(fromUtf8(options.fontFace));
    fontFill.txtFontface()->setCursorPosition(0);
    const int size = fontFill.cboFsize()->findText(fromUtf8(options.fontSize));
    fontFill.cboFsize()->setCurrentIndex(std::max(size, 0));
    fontFill.txtFill()->setText(fromUtf8(options.fill));
    fontFill.chkAscii()->setChecked(run.useAscii);
    showPath(fontFill.txtAscii(), run.asciiFile);
    fontFill.chkBold()->setChecked(options.bold);
    fontFill.chkItalic()->setChecked(options.italic);
    fontFill.chkUnder()->setChecked(options.underline);
    fontFill.chkStrike()->setChecked(options.strike);
    fontFill.chkSmall()->setChecked(options.small);
    fontFill.chkLarge()->setChecked(options.large);
    fontFill.chkSub()->setChecked(options.subscript);
    fontFill.chkSup()->setChecked(options.superscript);
    extraHtml.txtAdd()[0]->setPlainText(fromUtf8(options.headTags));
    extraHtml.txtAdd()[1]->setPlainText(fromUtf8(options.beforePicture));
    extraHtml.txtAdd()[2]->setPlainText(fromUtf8(options.afterPicture));
    controls.launchBrowser->setChecked(run.launchBrowser);
    controls.tolerance->setValue(options.colorTolerance);
}

} // namespace tessik::window
