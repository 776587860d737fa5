// SPDX-License-Identifier: MIT
#include "pageframe.h"

#include "utf8text.h"

namespace tessik {

namespace {

struct StyleTag
{
    bool PageOptions::*on;
    std::string_view open;
    std::string_view close;
};

// In the order the head opens them; the tail closes them in reverse.
constexpr StyleTag StyleTags[] = {
    { &PageOptions::small, "<small>", "</small>" }, { &PageOptions::large, "<big>", "</big>" },
    { &PageOptions::subscript, "<sub>", "</sub>" }, { &PageOptions::superscript, "<sup>", "</sup>" },
    { &PageOptions::bold, "<b>", "</b>" },          { &PageOptions::italic, "<i>", "</i>" },
    { &PageOptions::underline, "<u>", "</u>" },     { &PageOptions::strike, "<strike>", "</strike>" },
};

// The face and size attributes shared by the head's basefont tag and the font tag inside the
// fixed text tag: ` face="F" size="N"`, or ` size="N"` for the browser's own face.
void appendFaceAndSize(std::string &out, const PageOptions &options)
{
    if (options.fontFace != BrowserDefaultFace) {
        out += " face=\"";
        appendAttributeValue(out, textAsUtf8(options.fontFace));
        out += '"';
    }
    out += " size=\"";
    out += options.fontSize;
    out += '"';
}

} // namespace

void appendAttributeValue(std::string &out, std::string_view value)
{
    for (size_t start = 0;;) {
        const size_t quote = value.find('"', start);
        out += value.substr(start, quote - start);
        if (quote == std::string_view::npos)
            return;
        out += "&quot;";
        start = quote + 1;
    }
}

std::string HtmlTop(const PageOptions &options)
{
    std::string head;
    // The page is written in UTF-8 and says so first, before any text that is not ASCII;
    // without it a browser guesses, and over the web mostly guesses Windows-1252.
    head += "<html><head><meta charset=\"utf-8\"><title>";
    head += textAsUtf8(options.title);
    head += "</title>";
    // Each pixel is a cell of two fill characters; rows two characters tall make it square in
    // any fixed-pitch face and size (a browser's normal line height depends on the face). It
    // comes before the head tags, so that they can still set a line height of their own.
    head += "<style>pre font{line-height:2ch}</style>";
    head += textAsUtf8(options.headTags);
    head += "</head>";

    head += "<body bgcolor=\"#";
    head += options.backgroundColor;
    head += '"';
    if (options.useBackgroundImage) {
        head += " background=\"";
        appendAttributeValue(head, addressAsUtf8(options.backgroundImage));
        head += '"';
    }
    head += '>';

    if (options.center)
        head += "<center>";
    if (options.addLink) {
        head += "<a href=\"";
        appendAttributeValue(head, addressAsUtf8(options.linkAddress));
        head += "\">";
    }

    // Today's browsers ignore basefont; it is kept for the old ones, and the font tag inside
    // the fixed text tag carries the same face and size to the new ones.
    head += "<basefont";
    appendFaceAndSize(head, options);
    head += '>';

    head += textAsUtf8(options.beforePicture);
    head += "<pre>";
    head += options.fixTagOpen;
    head += "<font";
    appendFaceAndSize(head, options);
    head += '>';
    for (const StyleTag &tag : StyleTags) {
        if (options.*tag.on)
            head += tag.open;
    }
    return head;
}

std::string HtmlBottom(const PageOptions &options)
{
    std::string tail;
    for (auto tag = std::rbegin(StyleTags); tag != std::rend(StyleTags); ++tag) {
        if (options.*tag->on)
            tail += tag->close;
    }
    // The first closes the last colour run, the second the face and size.
    tail += "</font></font>";
    tail += options.fixTagClose;
    tail += "</pre>";
    if (options.addLink)
        tail += "</a>";
    if (options.center)
        tail += "</center>";
    tail += textAsUtf8(options.afterPicture);
    tail += "</body></html>";
    return tail;
}

} // namespace tessik
