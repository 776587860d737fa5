// SPDX-License-Identifier: MIT
#pragma once

#include "choosers.h"
#include "optionsform.h"

#include <functional>
#include <string>

class QByteArray;
class QImage;
class QLineEdit;
class QWidget;

namespace tessik::inputs {
class WorkingPicture;
}

namespace tessik::window {

// What the choosers and the missing-input reports read and write in the window: the option
// boxes, the swatch, the working picture (with the scale box and the H and W read-outs) and
// the ascii picture text.
class ChooserHost final : public inputs::InputHost
{
public:
    ChooserHost(const OptionControls &controls, inputs::WorkingPicture &picture, std::string &asciiText);

    // The window whose input is held while a picture is decoded on a worker thread
    // (pictureloading.h); without one, pictures are decoded on the calling thread.
    void setLoadingWindow(QWidget *window) { m_window = window; }

    QString fieldText(inputs::Field field) const override;
    void setFieldText(inputs::Field field, const QString &text) override;
    void setSwatchColor(uint32_t color) override;
    decoding::Result<void> loadPicture(const QString &path) override;
    // The same for a picture file's bytes or a picture's pixels that come without a file (from
    // the clipboard or a drop): `name` stands in the picture box and in messages.
    decoding::Result<void> loadPictureBytes(const QByteArray &bytes, const QString &name);
    decoding::Result<void> loadPictureImage(const QImage &image, const QString &name);
    void setAsciiText(std::string text) override;

    // The scale box's text changed: the working size follows, and the read-outs show it.
    void scaleChanged(const QString &text);
    // The read-outs show the working picture's size, or nothing without a picture.
    void showWorkingSize();

private:
    QLineEdit *fieldBox(inputs::Field field) const;
    // Runs `load` off the window (see setLoadingWindow); its error.
    decoding::Result<void> offTheWindow(const std::function<decoding::Result<void>()> &load);
    // The picture box, the scale box and the read-outs show a new working picture, `name`.
    void showNewPicture(const QString &name);
    // Shows the new picture `name` when the load that gave `error` succeeded; `error`.
    decoding::Result<void> shownIfLoaded(decoding::Result<void> loaded, const QString &name);

    OptionControls m_controls;
    inputs::WorkingPicture &m_picture;
    std::string &m_asciiText;
    QWidget *m_window = nullptr;
};

} // namespace tessik::window
