// SPDX-License-Identifier: MIT
#include "chooserhost.h"

#include "panels.h"
#include "pictureloading.h"
#include "runrequest.h"
#include "workingpicture.h"

#include <QDir>
#include <QLineEdit>

namespace tessik::window {

using inputs::Field;

ChooserHost::ChooserHost(const OptionControls &controls, inputs::WorkingPicture &picture, std::string &asciiText)
    : m_controls(controls)
    , m_picture(picture)
    , m_asciiText(asciiText)
{
}

QLineEdit *ChooserHost::fieldBox(Field field) const
{
    switch (field) {
    case Field::PictureFile:
        return m_controls.files->txtPicfile();
    case Field::HtmlFile:
        return m_controls.files->txtHtmlfile();
    case Field::BackgroundImage:
        return m_controls.webPage->txtBgimage();
    case Field::BackgroundColor:
        return m_controls.webPage->txtBgcolor();
    case Field::FontFace:
        return m_controls.fontFill->txtFontface();
    case Field::Fill:
        return m_controls.fontFill->txtFill();
    case Field::AsciiFile:
        return m_controls.fontFill->txtAscii();
    }
    return nullptr;
}

QString ChooserHost::fieldText(Field field) const
{
    const QLineEdit *box = fieldBox(field);
    return box ? box->text() : QString();
}

void ChooserHost::setFieldText(Field field, const QString &text)
{
    if (QLineEdit *box = fieldBox(field)) {
        const bool isPath = field == Field::PictureFile || field == Field::HtmlFile || field == Field::BackgroundImage
            || field == Field::AsciiFile;
        box->setText(isPath ? QDir::toNativeSeparators(text) : text);
        // A long path shows its end, where the file's name is.
        box->setCursorPosition(isPath ? static_cast<int>(box->text().size()) : 0);
    }
}

void ChooserHost::setSwatchColor(uint32_t color)
{
    m_controls.webPage->showSwatch(color);
}

decoding::Result<void> ChooserHost::loadPicture(const QString &path)
{
    return shownIfLoaded(offTheWindow([&] { return m_picture.load(path); }), path);
}

decoding::Result<void> ChooserHost::loadPictureBytes(const QByteArray &bytes, const QString &name)
{
    return shownIfLoaded(offTheWindow([&] { return m_picture.loadBytes(bytes, name); }), name);
}

decoding::Result<void> ChooserHost::loadPictureImage(const QImage &image, const QString &name)
{
    return shownIfLoaded(offTheWindow([&] { return m_picture.loadImage(image, name); }), name);
}

decoding::Result<void> ChooserHost::offTheWindow(const std::function<decoding::Result<void>()> &load)
{
    // Without a window (or from inside a load) the picture is loaded here and now.
    if (!m_window || loadingPicture())
        return load();
    decoding::Result<void> loaded;
    loadOffTheWindow(*m_window, [&] { loaded = load(); });
    return loaded;
}

decoding::Result<void> ChooserHost::shownIfLoaded(decoding::Result<void> loaded, const QString &name)
{
    if (loaded.ok())
        showNewPicture(name);
    return loaded;
}

void ChooserHost::showNewPicture(const QString &name)
{
    setFieldText(Field::PictureFile, name);
    QLineEdit *scale = m_controls.files->txtScale();
    scale->setEnabled(true);
    // A new picture always starts at its natural size, also when the box read so already.
    const QSignalBlocker blocker(scale);
    scale->setText(QString::number(RunRequest {}.scale));
    scaleChanged(scale->text());
}

void ChooserHost::setAsciiText(std::string text)
{
    m_asciiText = std::move(text);
}

void ChooserHost::scaleChanged(const QString &text)
{
    m_picture.setScaleText(text);
    showWorkingSize();
}

void ChooserHost::showWorkingSize()
{
    if (m_picture.isLoaded())
        m_controls.files->showPictureSize(m_picture.size());
    else
        m_controls.files->clearPictureSize();
}

} // namespace tessik::window
