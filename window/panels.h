#pragma once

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

class PictureLabel;

// The five panels that share the page area, each 401 x 133 pixels (Font / Fill 401 x 137),
// with their controls laid out in pixels. The controls keep the names the rest of the program
// knows them by, as C++ names and as object names ("cmdCd(0)" for an element of a control
// array). The panels only build their controls; frmMain connects them.

class FilesPanel : public QWidget
{
public:
    explicit FilesPanel(QWidget *parent);

    QLineEdit *txtPicfile;
    QPushButton *cmdCd0;
    QLineEdit *txtScale;
    QLabel *lblHt;
    QLabel *lblWt;
    QLineEdit *txtHtmlfile;
    QPushButton *cmdCd1;
    QPushButton *cmdReset;
};

class WebPagePanel : public QWidget
{
public:
    explicit WebPagePanel(QWidget *parent);

    QLineEdit *txtTitle;
    QCheckBox *chkBgimage;
    QLineEdit *txtBgimage;
    QPushButton *cmdCd4;
    QCheckBox *chkLink;
    QLineEdit *txtLink;
    QLineEdit *txtBgcolor;
    QPushButton *cmdCd2;
    QLabel *picBgcolor;
    QCheckBox *chkCenter;
};

class FontFillPanel : public QWidget
{
public:
    explicit FontFillPanel(QWidget *parent);

    QLineEdit *txtFontface;
    QPushButton *cmdCd3;
    QComboBox *cboFsize;
    std::array<QRadioButton *, 4> optFixtag;
    QLineEdit *txtFill;
    QCheckBox *chkAscii;
    QLineEdit *txtAscii;
    QPushButton *cmdCd5;
    QCheckBox *chkBold;
    QCheckBox *chkItalic;
    QCheckBox *chkUnder;
    QCheckBox *chkStrike;
    QCheckBox *chkSmall;
    QCheckBox *chkLarge;
    QCheckBox *chkSub;
    QCheckBox *chkSup;
};

class ExtraHtmlPanel : public QWidget
{
public:
    explicit ExtraHtmlPanel(QWidget *parent);

    std::array<QPlainTextEdit *, 3> txtAdd;
};

class AboutPanel : public QWidget
{
public:
    explicit AboutPanel(QWidget *parent);

    PictureLabel *Label8; // "Tessik Website"
    PictureLabel *Label9; // "E-mail Author"
};

// The text of the maker's notice on the About panel.
inline constexpr const char *MakerNotice = "Made by the Tessik developers";

} // namespace tessik::window
