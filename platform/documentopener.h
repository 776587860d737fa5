// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessik::platform {

// Hands a document or an address to the program the desktop has for it (the browser for a
// page, the mail program for a mailto: address). Behind an interface so tests can record
// what would have been opened.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;

    // Asks the desktop to open `target`, a file path or an address. Returns false when the
    // request could not even be made; whether the document then opens is the desktop's affair.
    virtual bool open(const QString &target) = 0;
};

// The desktop's own opener (xdg-open on Linux), started as a separate process so the page
// opens whatever this program does next.
class DesktopOpener final : public DocumentOpener
{
public:
    bool open(const QString &target) override;
};

} // namespace tessik::platform
