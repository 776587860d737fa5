// SPDX-License-Identifier: MIT
#include "reports.h"

#include "pageoptions.h"

namespace tessik::inputs {

QString missingInputMessage(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("No picture file selected.");
    case 2:
        return QStringLiteral("No save as file selected.");
    case 3:
        return QStringLiteral("No fill style file selected.\nEntering default values.");
    case 4:
        return QStringLiteral("No ascii picture file selected.");
    default:
        return {};
    }
}

Reports::Reports(InputHost &host, Choosers &choosers, platform::MessageReporter &messages)
    : m_host(host)
    , m_choosers(choosers)
    , m_messages(messages)
{
    m_choosers.setAsciiChosenHandler([this] { AsciiGen(); });
}

void Reports::Errcodz(int codz)
{
    if (ErrShown)
        return;
    const QString message = missingInputMessage(codz);
    if (message.isEmpty())
        return;
    m_messages.showWarning(ErrorTitle, message);
    switch (codz) {
    case 1:
        m_choosers.open(0);
        break;
    case 2:
        m_choosers.open(1);
        break;
    case 3:
        m_host.setFieldText(Field::Fill, QString::fromStdString(PageOptions {}.fill));
        break;
    case 4:
        m_choosers.open(5);
        break;
    default:
        break;
    }
    // Set only now: the chooser opened above may itself load the ascii text through AsciiGen,
    // which must not see this attempt as failed.
    ErrShown = true;
}

void Reports::AsciiGen()
{
    if (m_host.fieldText(Field::AsciiFile).isEmpty())
        Errcodz(4);
    if (ErrShown) {
        // The report ran, and a file chosen through it has been loaded by the nested call.
        ErrShown = false;
        return;
    }
    m_choosers.loadAsciiText();
}

bool Reports::checkRunInputs()
{
    if (m_host.fieldText(Field::PictureFile).isEmpty())
        Errcodz(1);
    if (m_host.fieldText(Field::HtmlFile).isEmpty())
        Errcodz(2);
    if (m_host.fieldText(Field::Fill).isEmpty())
        Errcodz(3);
    if (ErrShown) {
        ErrShown = false;
        return false;
    }
    return true;
}

} // namespace tessik::inputs
