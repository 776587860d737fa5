// SPDX-License-Identifier: MIT
#include "panels.h"

#include "accessibility.h"
#include "activatablelabel.h"
#include "chrome.h"
#include "fontgrowth.h"
#include "tessikresources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tessik::window {

namespace {

constexpr int BoxHeight = 21; // one-line text boxes, "..." buttons, the size list
constexpr int CaptionHeight = 16;
constexpr int CheckHeight = 17;
constexpr int DotsWidth = 25; // the "..." buttons
// The style column: eight boxes within the 133 pixels every panel shows (Font / Fill is 137
// high, but its last rows lie under the other panels' bottom edge).
constexpr int StyleHeight = 16;

void setUp(QWidget *panel, int index)
{
    panel->setObjectName(QStringLiteral("pnlPanel(%1)").arg(index));
    // Panels lie on top of one another; each paints its whole area so the one in front covers
    // the rest (the others are hidden as well, so only its controls take focus).
    panel->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, QRect place)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setGeometry(place);
    return result;
}

// One of the field captions, the control array lblLabel, over `field`, which a screen reader
// announces by `accessibleName`. Its mnemonic (the letter after "&") moves the focus to the
// field, or to `mnemonicTarget` where one is given: the chooser button beside a box that
// only a chooser fills, from where Tab goes on through the panel.
QLabel *caption(QWidget *parent, int index, const QString &text, QRect place, QWidget *field = nullptr,
                const QString &accessibleName = {}, QWidget *mnemonicTarget = nullptr)
{
    QLabel *result = label(parent, QStringLiteral("lblLabel(%1)").arg(index), text, place);
    if (field) {
        result->setBuddy(mnemonicTarget ? mnemonicTarget : field);
        field->setAccessibleName(accessibleName);
    }
    return result;
}

// A box holding a path shows only the path's end when it is long: its tooltip and its
// description for assistive technology give the whole path.
void showWholePath(QLineEdit *box)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
        box->setToolTip(text);
        box->setAccessibleDescription(text);
    });
}

QLineEdit *box(QWidget *parent, const QString &name, QRect place)
{
    auto *result = new QLineEdit(parent);
    result->setObjectName(name);
    result->setGeometry(place);
    return result;
}

// A box the user cannot edit: a chooser fills it. It takes no Tab stop but can still be
// clicked into (or reached by its caption's mnemonic), to select and copy its text.
QLineEdit *lockedBox(QWidget *parent, const QString &name, QRect place)
{
    QLineEdit *locked = box(parent, name, place);
    locked->setReadOnly(true);
    locked->setFocusPolicy(Qt::ClickFocus);
    return locked;
}

// A "..." button, named for assistive technology by what it chooses.
QPushButton *dots(QWidget *parent, int index, QPoint at, const QString &accessibleName)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QStringLiteral("cmdCd(%1)").arg(index));
    button->setGeometry(QRect(at, QSize(DotsWidth, BoxHeight)));
    button->setAutoDefault(false);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

QCheckBox *check(QWidget *parent, const QString &name, const QString &text, QRect place)
{
    auto *result = new QCheckBox(text, parent);
    result->setObjectName(name);
    result->setGeometry(place);
    return result;
}

} // namespace

FilesPanel::FilesPanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 0);
    m_txtPicfile = lockedBox(this, QStringLiteral("txtPicfile"), { 8, 26, 254, BoxHeight });
    m_cmdCd0 = dots(this, 0, { 265, 26 }, QStringLiteral("Choose picture file"));
    caption(this, 0, QStringLiteral("&Picture File:"), { 8, 8, 200, CaptionHeight }, m_txtPicfile,
            QStringLiteral("Picture File"), m_cmdCd0);

    m_txtScale = box(this, QStringLiteral("txtScale"), { 340, 26, 34, BoxHeight });
    m_txtScale->setAlignment(Qt::AlignCenter);
    m_txtScale->setEnabled(false);
    caption(this, 3, QStringLiteral("&Scale:"), { 300, 28, 40, CaptionHeight }, m_txtScale,
            QStringLiteral("Scale in percent"));
    caption(this, 4, QStringLiteral("%"), { 377, 28, 14, CaptionHeight });
    // The read-outs hold five digits each (a large picture at up to 999% is tens of thousands
    // of pixels a side), each just after its caption, with the same room between the two.
    caption(this, 1, QStringLiteral("H:"), { 286, 52, 14, CaptionHeight });
    m_lblHt = label(this, QStringLiteral("lblHt"), {}, { 300, 52, 44, CaptionHeight });
    m_lblHt->setAccessibleDescription(QStringLiteral("Height of the page in pixels"));
    caption(this, 2, QStringLiteral("W:"), { 344, 52, 14, CaptionHeight });
    m_lblWt = label(this, QStringLiteral("lblWt"), {}, { 358, 52, 43, CaptionHeight });
    m_lblWt->setAccessibleDescription(QStringLiteral("Width of the page in pixels"));
    for (QLabel *readOut : { m_lblHt, m_lblWt })
        readOut->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_txtHtmlfile = lockedBox(this, QStringLiteral("txtHtmlfile"), { 8, 76, 254, BoxHeight });
    m_cmdCd1 = dots(this, 1, { 265, 76 }, QStringLiteral("Choose html file"));
    caption(this, 5, QStringLiteral("&Html File:"), { 8, 58, 200, CaptionHeight }, m_txtHtmlfile,
            QStringLiteral("Html File"), m_cmdCd1);
    showWholePath(m_txtPicfile);
    showWholePath(m_txtHtmlfile);

    m_cmdReset = new QPushButton(QStringLiteral("&Reset"), this);
    m_cmdReset->setObjectName(QStringLiteral("cmdReset"));
    m_cmdReset->setGeometry(326, 104, 67, 24);
    m_cmdReset->setFocusPolicy(Qt::ClickFocus);
    m_cmdReset->setAutoDefault(false);

    // In the free space left of Reset: opens the preview window (also F5 and Ctrl+P anywhere).
    m_cmdPreview = new QPushButton(QStringLiteral("Pre&view"), this);
    m_cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    m_cmdPreview->setGeometry(252, 104, 67, 24);
    m_cmdPreview->setAutoDefault(false);
    m_cmdPreview->setAccessibleName(QStringLiteral("Preview"));
    m_cmdPreview->setAccessibleDescription(
        QStringLiteral("Shows the page as a browser draws it, in a window of its own"));
    m_cmdPreview->setToolTip(QStringLiteral("Preview the page (F5, Ctrl+P)"));
}

void FilesPanel::showPictureSize(QSize size)
{
    m_lblHt->setText(QString::number(size.height()));
    m_lblWt->setText(QString::number(size.width()));
}

void FilesPanel::clearPictureSize()
{
    m_lblHt->clear();
    m_lblWt->clear();
}

WebPagePanel::WebPagePanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 1);
    m_txtTitle = box(this, QStringLiteral("txtTitle"), { 8, 21, 262, BoxHeight });
    caption(this, 6, QStringLiteral("Page &Title:"), { 8, 4, 200, CaptionHeight }, m_txtTitle,
            QStringLiteral("Page Title"));

    m_chkBgimage = check(this, QStringLiteral("chkBgimage"), QStringLiteral("Use Background &Image"),
                         { 8, 47, 240, CheckHeight });
    m_txtBgimage = lockedBox(this, QStringLiteral("txtBgimage"), { 8, 65, 234, BoxHeight });
    m_txtBgimage->setAccessibleName(QStringLiteral("Background Image"));
    m_txtBgimage->setEnabled(false);
    m_cmdCd4 = dots(this, 4, { 245, 65 }, QStringLiteral("Choose background image"));
    m_cmdCd4->setEnabled(false);
    showWholePath(m_txtBgimage);

    m_chkLink = check(this, QStringLiteral("chkLink"), QStringLiteral("Add Image &Link"), { 8, 91, 240, CheckHeight });
    m_txtLink = box(this, QStringLiteral("txtLink"), { 8, 109, 262, BoxHeight });
    m_txtLink->setAccessibleName(QStringLiteral("Image Link"));

    m_txtBgcolor = lockedBox(this, QStringLiteral("txtBgcolor"), { 290, 21, 72, BoxHeight });
    m_txtBgcolor->setMaxLength(6);
    m_txtBgcolor->setAlignment(Qt::AlignCenter);
    m_cmdCd2 = dots(this, 2, { 365, 21 }, QStringLiteral("Choose background colour"));
    caption(this, 7, QStringLiteral("Bg &Color:"), { 290, 4, 100, CaptionHeight }, m_txtBgcolor,
            QStringLiteral("Background Colour"), m_cmdCd2);

    m_picBgcolor = new QLabel(this);
    m_picBgcolor->setObjectName(QStringLiteral("picBgcolor"));
    m_picBgcolor->setGeometry(290, 48, 100, 32);
    m_picBgcolor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picBgcolor->setLineWidth(1);
    m_picBgcolor->setAutoFillBackground(true);

    m_chkCenter
        = check(this, QStringLiteral("chkCenter"), QStringLiteral("C&enter Picture"), { 290, 91, 108, CheckHeight });
}

void WebPagePanel::showSwatch(uint32_t color)
{
    QPalette palette = m_picBgcolor->palette();
    palette.setColor(QPalette::Window,
                     QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                            static_cast<int>((color >> 16) & 0xFF)));
    m_picBgcolor->setPalette(palette);
}

FontFillPanel::FontFillPanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 2);
    m_txtFontface = lockedBox(this, QStringLiteral("txtFontface"), { 8, 21, 186, BoxHeight });
    m_cmdCd3 = dots(this, 3, { 197, 21 }, QStringLiteral("Choose font face"));
    caption(this, 8, QStringLiteral("Font &Face:"), { 8, 4, 200, CaptionHeight }, m_txtFontface,
            QStringLiteral("Font Face"), m_cmdCd3);

    m_cboFsize = new NamedComboBox(this);
    m_cboFsize->setObjectName(QStringLiteral("cboFsize"));
    m_cboFsize->setGeometry(234, 21, 50, BoxHeight);
    m_cboFsize->addItems({ QStringLiteral("1"), QStringLiteral("2") });
    caption(this, 10, QStringLiteral("Font Si&ze:"), { 234, 4, 70, CaptionHeight }, m_cboFsize,
            QStringLiteral("Font Size"));

    auto *tagCaption = new QLabel(QStringLiteral("Fixed te&xt tag:"), this);
    tagCaption->setObjectName(QStringLiteral("Label1"));
    tagCaption->setGeometry(8, 47, 200, CaptionHeight);
    const std::array<const char *, 4> tags = { "<TT>", "<KBD>", "<SAMP>", "<CODE>" };
    const std::array<int, 4> tagLeft = { 8, 72, 144, 222 };
    for (size_t i = 0; i < tags.size(); ++i) {
        m_optFixtag[i] = new QRadioButton(QString::fromLatin1(tags[i]), this);
        m_optFixtag[i]->setObjectName(QStringLiteral("optFixtag(%1)").arg(i));
        m_optFixtag[i]->setGeometry(tagLeft[i], 64, i + 1 < tags.size() ? tagLeft[i + 1] - tagLeft[i] : 74,
                                    CheckHeight);
    }
    tagCaption->setBuddy(m_optFixtag[0]);

    m_txtFill = box(this, QStringLiteral("txtFill"), { 8, 108, 40, BoxHeight });
    m_txtFill->setMaxLength(2);
    m_txtFill->setAlignment(Qt::AlignCenter);
    caption(this, 9, QStringLiteral("Fi&ll:"), { 8, 90, 40, CaptionHeight }, m_txtFill, QStringLiteral("Fill"));

    m_chkAscii
        = check(this, QStringLiteral("chkAscii"), QStringLiteral("Use &Ascii Picture"), { 62, 89, 200, CheckHeight });
    m_txtAscii = lockedBox(this, QStringLiteral("txtAscii"), { 62, 108, 204, BoxHeight });
    m_txtAscii->setAccessibleName(QStringLiteral("Ascii Picture File"));
    m_txtAscii->setEnabled(false);
    m_cmdCd5 = dots(this, 5, { 269, 108 }, QStringLiteral("Choose ascii picture file"));
    m_cmdCd5->setEnabled(false);
    showWholePath(m_txtAscii);

    const std::array<std::pair<QCheckBox **, const char *>, 8> styles = { {
        { &m_chkBold, "B&old" },
        { &m_chkItalic, "&Italic" },
        { &m_chkUnder, "&Underline" },
        { &m_chkStrike, "Stri&ke Out" },
        { &m_chkSmall, "S&mall" },
        { &m_chkLarge, "La&rge" },
        { &m_chkSub, "&Subscript" },
        { &m_chkSup, "Su&perscript" },
    } };
    const std::array<const char *, 8> names
        = { "chkBold", "chkItalic", "chkUnder", "chkStrike", "chkSmall", "chkLarge", "chkSub", "chkSup" };
    for (size_t i = 0; i < styles.size(); ++i) {
        *styles[i].first = check(this, QString::fromLatin1(names[i]), QString::fromLatin1(styles[i].second),
                                 { 306, 3 + static_cast<int>(i) * StyleHeight, 95, StyleHeight });
    }
}

ExtraHtmlPanel::ExtraHtmlPanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 3);
    const std::array<const char *, 3> captions = { "&Head Tags", "Before &Picture", "&After Picture" };
    const std::array<const char *, 3> names = { "Head Tags", "Before Picture", "After Picture" };
    constexpr int RowHeight = 41;
    for (size_t i = 0; i < captions.size(); ++i) {
        const int top = 4 + static_cast<int>(i) * (RowHeight + 2);
        auto *rowCaption = new QLabel(QString::fromLatin1(captions[i]), this);
        rowCaption->setObjectName(QStringLiteral("Label7(%1)").arg(i));
        rowCaption->setGeometry(8, top, 54, RowHeight);
        rowCaption->setWordWrap(true);
        rowCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        m_txtAdd[i] = new QPlainTextEdit(this);
        m_txtAdd[i]->setObjectName(QStringLiteral("txtAdd(%1)").arg(i));
        m_txtAdd[i]->setGeometry(66, top, 327, RowHeight);
        m_txtAdd[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_txtAdd[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control; the boxes hold HTML, where a tab is not needed.
        m_txtAdd[i]->setTabChangesFocus(true);
        m_txtAdd[i]->setAccessibleName(QString::fromLatin1(names[i]));
        rowCaption->setBuddy(m_txtAdd[i]);
    }
}

AboutPanel::AboutPanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 4);
    auto *icon = new PictureLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(12, 10, 32, 32);
    icon->setPixmap(resources::windowPicture(resources::WindowPicture::AboutIcon));

    const auto sized = [](QLabel *target, double points, bool bold, bool underline) {
        QFont font = target->font();
        font.setPointSizeF(scaledPointSize(points));
        font.setBold(bold);
        font.setUnderline(underline);
        target->setFont(font);
    };

    QLabel *name = label(this, QStringLiteral("Label4"), QStringLiteral("Tessik"), { 56, 6, 200, 26 });
    sized(name, 13.5, false, false);
    label(this, QStringLiteral("Label5"), QStringLiteral("Version 2.00"), { 56, 34, 200, CaptionHeight });
    label(this, QStringLiteral("Label6"), QString::fromLatin1(MakerNotice), { 56, 52, 220, CaptionHeight });
    QLabel *freeware
        = label(this, QStringLiteral("Label11"), QStringLiteral("FREEWARE"), { 56, 70, 200, CaptionHeight });
    sized(freeware, 8.25, true, false);

    QLabel *links = label(this, QStringLiteral("Label10"), QStringLiteral("Web Links"), { 290, 8, 105, 18 });
    sized(links, 9.75, true, true);
    const auto link = [&](const QString &objectName, const QString &text, int top) {
        auto *result = new ActivatableLabel(QAccessible::Link, this);
        result->setObjectName(objectName);
        result->setText(text);
        result->setGeometry(290, top, 105, CaptionHeight);
        sized(result, 8.25, false, true);
        result->setCursor(Qt::PointingHandCursor);
        return result;
    };
    m_Label8 = link(QStringLiteral("Label8"), QStringLiteral("Tessik Website"), 32);
    m_Label9 = link(QStringLiteral("Label9"), QStringLiteral("E-mail Author"), 50);
    showLinkColour();

    QLabel *motto = label(this, QStringLiteral("Label12"), QStringLiteral("- PAINT THE WEB IN THE COLOR OF ASCII -"),
                          { 0, 106, 401, CaptionHeight });
    motto->setAlignment(Qt::AlignCenter);
}

void AboutPanel::showLinkColour()
{
    for (QLabel *link : { static_cast<QLabel *>(m_Label8), static_cast<QLabel *>(m_Label9) }) {
        QPalette colours = link->palette();
        colours.setColor(QPalette::WindowText,
                         readableOn(palette().color(QPalette::Link), palette().color(QPalette::Window)));
        link->setPalette(colours);
    }
}

void AboutPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new colour scheme: the links take its link colour.
    if (event->type() == QEvent::PaletteChange)
        showLinkColour();
}

} // namespace tessik::window
