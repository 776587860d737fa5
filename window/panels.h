// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tessik::window {

class ActivatableLabel;

// The five panels that share the page area, each 401 x 133 pixels (Font / Fill 401 x 137),
// with their controls laid out in pixels. The controls keep the names the rest of the program
// knows them by, as object names ("cmdCd(0)" for an element of a control array) and as the
// accessors that reach them. The panels only build their controls; the window connects them,
// and the options form (optionsform.h) reads and shows the options on them.

class FilesPanel : public QWidget
{
public:
    explicit FilesPanel(QWidget *parent);

    QLineEdit *txtPicfile() const { return m_txtPicfile; }
    QPushButton *cmdCd0() const { return m_cmdCd0; }
    QLineEdit *txtScale() const { return m_txtScale; }
    QLineEdit *txtHtmlfile() const { return m_txtHtmlfile; }
    QPushButton *cmdCd1() const { return m_cmdCd1; }
    QPushButton *cmdReset() const { return m_cmdReset; }
    QPushButton *cmdPreview() const { return m_cmdPreview; }

    // The H and W read-outs: the working picture's height and width, or nothing.
    void showPictureSize(QSize size);
    void clearPictureSize();

private:
    QLineEdit *m_txtPicfile;
    QPushButton *m_cmdCd0;
    QLineEdit *m_txtScale;
    QLabel *m_lblHt;
    QLabel *m_lblWt;
    QLineEdit *m_txtHtmlfile;
    QPushButton *m_cmdCd1;
    QPushButton *m_cmdReset;
    QPushButton *m_cmdPreview;
};

class WebPagePanel : public QWidget
{
public:
    explicit WebPagePanel(QWidget *parent);

    QLineEdit *txtTitle() const { return m_txtTitle; }
    QCheckBox *chkBgimage() const { return m_chkBgimage; }
    QLineEdit *txtBgimage() const { return m_txtBgimage; }
    QPushButton *cmdCd4() const { return m_cmdCd4; }
    QCheckBox *chkLink() const { return m_chkLink; }
    QLineEdit *txtLink() const { return m_txtLink; }
    QLineEdit *txtBgcolor() const { return m_txtBgcolor; }
    QPushButton *cmdCd2() const { return m_cmdCd2; }
    QCheckBox *chkCenter() const { return m_chkCenter; }

    // Shows a colour value (red in the low byte) in the swatch.
    void showSwatch(uint32_t color);

private:
    QLineEdit *m_txtTitle;
    QCheckBox *m_chkBgimage;
    QLineEdit *m_txtBgimage;
    QPushButton *m_cmdCd4;
    QCheckBox *m_chkLink;
    QLineEdit *m_txtLink;
    QLineEdit *m_txtBgcolor;
    QPushButton *m_cmdCd2;
    QLabel *m_picBgcolor;
    QCheckBox *m_chkCenter;
};

class FontFillPanel : public QWidget
{
public:
    explicit FontFillPanel(QWidget *parent);

    QLineEdit *txtFontface() const { return m_txtFontface; }
    QPushButton *cmdCd3() const { return m_cmdCd3; }
    QComboBox *cboFsize() const { return m_cboFsize; }
    const std::array<QRadioButton *, 4> &optFixtag() const { return m_optFixtag; }
    QLineEdit *txtFill() const { return m_txtFill; }
    QCheckBox *chkAscii() const { return m_chkAscii; }
    QLineEdit *txtAscii() const { return m_txtAscii; }
    QPushButton *cmdCd5() const { return m_cmdCd5; }
    QCheckBox *chkBold() const { return m_chkBold; }
    QCheckBox *chkItalic() const { return m_chkItalic; }
    QCheckBox *chkUnder() const { return m_chkUnder; }
    QCheckBox *chkStrike() const { return m_chkStrike; }
    QCheckBox *chkSmall() const { return m_chkSmall; }
    QCheckBox *chkLarge() const { return m_chkLarge; }
    QCheckBox *chkSub() const { return m_chkSub; }
    QCheckBox *chkSup() const { return m_chkSup; }

private:
    QLineEdit *m_txtFontface;
    QPushButton *m_cmdCd3;
    QComboBox *m_cboFsize;
    std::array<QRadioButton *, 4> m_optFixtag;
    QLineEdit *m_txtFill;
    QCheckBox *m_chkAscii;
    QLineEdit *m_txtAscii;
    QPushButton *m_cmdCd5;
    QCheckBox *m_chkBold;
    QCheckBox *m_chkItalic;
    QCheckBox *m_chkUnder;
    QCheckBox *m_chkStrike;
    QCheckBox *m_chkSmall;
    QCheckBox *m_chkLarge;
    QCheckBox *m_chkSub;
    QCheckBox *m_chkSup;
};

class ExtraHtmlPanel : public QWidget
{
public:
    explicit ExtraHtmlPanel(QWidget *parent);

    const std::array<QPlainTextEdit *, 3> &txtAdd() const { return m_txtAdd; }

private:
    std::array<QPlainTextEdit *, 3> m_txtAdd;
};

class AboutPanel : public QWidget
{
public:
    explicit AboutPanel(QWidget *parent);

    ActivatableLabel *Label8() const { return m_Label8; } // "Tessik Website"
    ActivatableLabel *Label9() const { return m_Label9; } // "E-mail Author"

protected:
    void changeEvent(QEvent *event) override;

private:
    // The links in the palette's link colour, made readable on the panel where it is not.
    void showLinkColour();

    ActivatableLabel *m_Label8;
    ActivatableLabel *m_Label9;
};

// The text of the maker's notice on the About panel.
inline constexpr const char *MakerNotice = "Made by the Tessik developers";

} // namespace tessik::window
