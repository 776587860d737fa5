#include "panels.h"

#include "picturelabel.h"
#include "tessikresources.h"

#include <QCheckBox>
#include <QComboBox>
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
    // Panels lie on top of one another; each paints its whole area so the one in front covers the rest.
    panel->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, QRect place)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setGeometry(place);
    return result;
}

// One of the field captions, the control array lblLabel.
QLabel *caption(QWidget *parent, int index, const QString &text, QRect place)
{
    return label(parent, QStringLiteral("lblLabel(%1)").arg(index), text, place);
}

QLineEdit *box(QWidget *parent, const QString &name, const QString &text, QRect place)
{
    auto *result = new QLineEdit(text, parent);
    result->setObjectName(name);
    result->setGeometry(place);
    return result;
}

// A box the user cannot edit: a chooser fills it. It takes no Tab stop but can still be
// clicked into, to select and copy its text.
QLineEdit *lockedBox(QWidget *parent, const QString &name, QRect place)
{
    QLineEdit *locked = box(parent, name, {}, place);
    locked->setReadOnly(true);
    locked->setFocusPolicy(Qt::ClickFocus);
    return locked;
}

QPushButton *dots(QWidget *parent, int index, QPoint at)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QStringLiteral("cmdCd(%1)").arg(index));
    button->setGeometry(QRect(at, QSize(DotsWidth, BoxHeight)));
    button->setAutoDefault(false);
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
    caption(this, 0, QStringLiteral("Picture File:"), { 8, 8, 200, CaptionHeight });
    txtPicfile = lockedBox(this, QStringLiteral("txtPicfile"), { 8, 26, 254, BoxHeight });
    cmdCd0 = dots(this, 0, { 265, 26 });

    caption(this, 3, QStringLiteral("Scale:"), { 300, 28, 40, CaptionHeight });
    txtScale = box(this, QStringLiteral("txtScale"), QStringLiteral("100"), { 340, 26, 34, BoxHeight });
    txtScale->setAlignment(Qt::AlignCenter);
    txtScale->setEnabled(false);
    caption(this, 4, QStringLiteral("%"), { 377, 28, 14, CaptionHeight });
    // The read-outs hold five digits: a large picture at up to 999% is tens of thousands wide.
    caption(this, 1, QStringLiteral("H:"), { 290, 52, 14, CaptionHeight });
    lblHt = label(this, QStringLiteral("lblHt"), {}, { 304, 52, 40, CaptionHeight });
    lblHt->setAlignment(Qt::AlignCenter);
    caption(this, 2, QStringLiteral("W:"), { 346, 52, 16, CaptionHeight });
    lblWt = label(this, QStringLiteral("lblWt"), {}, { 362, 52, 39, CaptionHeight });
    lblWt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    caption(this, 5, QStringLiteral("Html File:"), { 8, 58, 200, CaptionHeight });
    txtHtmlfile = lockedBox(this, QStringLiteral("txtHtmlfile"), { 8, 76, 254, BoxHeight });
    cmdCd1 = dots(this, 1, { 265, 76 });

    cmdReset = new QPushButton(QStringLiteral("Reset"), this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdReset->setGeometry(326, 104, 67, 24);
    cmdReset->setFocusPolicy(Qt::ClickFocus);
    cmdReset->setAutoDefault(false);
}

WebPagePanel::WebPagePanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 1);
    caption(this, 6, QStringLiteral("Page Title:"), { 8, 4, 200, CaptionHeight });
    txtTitle = box(this, QStringLiteral("txtTitle"), QStringLiteral("Untitled"), { 8, 21, 262, BoxHeight });

    chkBgimage = check(this, QStringLiteral("chkBgimage"), QStringLiteral("Use Background Image"),
                       { 8, 47, 240, CheckHeight });
    txtBgimage = lockedBox(this, QStringLiteral("txtBgimage"), { 8, 65, 234, BoxHeight });
    txtBgimage->setEnabled(false);
    cmdCd4 = dots(this, 4, { 245, 65 });
    cmdCd4->setEnabled(false);

    chkLink = check(this, QStringLiteral("chkLink"), QStringLiteral("Add Image Link"), { 8, 91, 240, CheckHeight });
    txtLink = box(this, QStringLiteral("txtLink"), QStringLiteral("http://"), { 8, 109, 262, BoxHeight });

    caption(this, 7, QStringLiteral("Bg Color:"), { 290, 4, 100, CaptionHeight });
    txtBgcolor = lockedBox(this, QStringLiteral("txtBgcolor"), { 290, 21, 72, BoxHeight });
    txtBgcolor->setText(QStringLiteral("000000"));
    txtBgcolor->setMaxLength(6);
    txtBgcolor->setAlignment(Qt::AlignCenter);
    cmdCd2 = dots(this, 2, { 365, 21 });

    picBgcolor = new QLabel(this);
    picBgcolor->setObjectName(QStringLiteral("picBgcolor"));
    picBgcolor->setGeometry(290, 48, 100, 32);
    picBgcolor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picBgcolor->setLineWidth(1);
    picBgcolor->setAutoFillBackground(true);

    chkCenter
        = check(this, QStringLiteral("chkCenter"), QStringLiteral("Center Picture"), { 290, 91, 108, CheckHeight });
}

FontFillPanel::FontFillPanel(QWidget *parent)
    : QWidget(parent)
{
    setUp(this, 2);
    caption(this, 8, QStringLiteral("Font Face:"), { 8, 4, 200, CaptionHeight });
    txtFontface = lockedBox(this, QStringLiteral("txtFontface"), { 8, 21, 186, BoxHeight });
    cmdCd3 = dots(this, 3, { 197, 21 });

    caption(this, 10, QStringLiteral("Font Size:"), { 234, 4, 70, CaptionHeight });
    cboFsize = new QComboBox(this);
    cboFsize->setObjectName(QStringLiteral("cboFsize"));
    cboFsize->setGeometry(234, 21, 50, BoxHeight);
    cboFsize->addItems({ QStringLiteral("1"), QStringLiteral("2") });

    auto *tagCaption = new QLabel(QStringLiteral("Fixed text tag:"), this);
    tagCaption->setObjectName(QStringLiteral("Label1"));
    tagCaption->setGeometry(8, 47, 200, CaptionHeight);
    const std::array<const char *, 4> tags = { "<TT>", "<KBD>", "<SAMP>", "<CODE>" };
    const std::array<int, 4> tagLeft = { 8, 72, 144, 222 };
    for (size_t i = 0; i < tags.size(); ++i) {
        optFixtag[i] = new QRadioButton(QString::fromLatin1(tags[i]), this);
        optFixtag[i]->setObjectName(QStringLiteral("optFixtag(%1)").arg(i));
        optFixtag[i]->setGeometry(tagLeft[i], 64, i + 1 < tags.size() ? tagLeft[i + 1] - tagLeft[i] : 74, CheckHeight);
    }
    optFixtag[0]->setChecked(true);

    caption(this, 9, QStringLiteral("Fill:"), { 8, 90, 40, CaptionHeight });
    txtFill = box(this, QStringLiteral("txtFill"), QStringLiteral("XX"), { 8, 108, 40, BoxHeight });
    txtFill->setMaxLength(2);
    txtFill->setAlignment(Qt::AlignCenter);

    chkAscii
        = check(this, QStringLiteral("chkAscii"), QStringLiteral("Use Ascii Picture"), { 62, 89, 200, CheckHeight });
    txtAscii = lockedBox(this, QStringLiteral("txtAscii"), { 62, 108, 204, BoxHeight });
    txtAscii->setEnabled(false);
    cmdCd5 = dots(this, 5, { 269, 108 });
    cmdCd5->setEnabled(false);

    const std::array<std::pair<QCheckBox **, const char *>, 8> styles = { {
        { &chkBold, "Bold" },
        { &chkItalic, "Italic" },
        { &chkUnder, "Underline" },
        { &chkStrike, "Strike Out" },
        { &chkSmall, "Small" },
        { &chkLarge, "Large" },
        { &chkSub, "Subscript" },
        { &chkSup, "Superscript" },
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
    const std::array<const char *, 3> captions = { "Head Tags", "Before Picture", "After Picture" };
    constexpr int RowHeight = 41;
    for (size_t i = 0; i < captions.size(); ++i) {
        const int top = 4 + static_cast<int>(i) * (RowHeight + 2);
        auto *rowCaption = new QLabel(QString::fromLatin1(captions[i]), this);
        rowCaption->setObjectName(QStringLiteral("Label7(%1)").arg(i));
        rowCaption->setGeometry(8, top, 54, RowHeight);
        rowCaption->setWordWrap(true);
        rowCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette palette = rowCaption->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        rowCaption->setPalette(palette);

        txtAdd[i] = new QPlainTextEdit(this);
        txtAdd[i]->setObjectName(QStringLiteral("txtAdd(%1)").arg(i));
        txtAdd[i]->setGeometry(66, top, 327, RowHeight);
        txtAdd[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtAdd[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control; the boxes hold HTML, where a tab is not needed.
        txtAdd[i]->setTabChangesFocus(true);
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
        font.setPointSizeF(points);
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
        auto *result = new PictureLabel(this);
        result->setObjectName(objectName);
        result->setText(text);
        result->setGeometry(290, top, 105, CaptionHeight);
        sized(result, 8.25, false, true);
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        result->setPalette(palette);
        result->setCursor(Qt::PointingHandCursor);
        return result;
    };
    Label8 = link(QStringLiteral("Label8"), QStringLiteral("Tessik Website"), 32);
    Label9 = link(QStringLiteral("Label9"), QStringLiteral("E-mail Author"), 50);

    QLabel *motto = label(this, QStringLiteral("Label12"), QStringLiteral("- PAINT THE WEB IN THE COLOR OF ASCII -"),
                          { 0, 106, 401, CaptionHeight });
    motto->setAlignment(Qt::AlignCenter);
}

} // namespace tessik::window
