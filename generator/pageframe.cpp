#include "pageframe.h"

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
    { &PageOptions::small, "<small>", "</small>" }, { &PageOptions::large, "<large>", "</large>" },
    { &PageOptions::subscript, "<sub>", "</sub>" }, { &PageOptions::superscript, "<sup>", "</sup>" },
    { &PageOptions::bold, "<b>", "</b>" },          { &PageOptions::italic, "<i>", "</i>" },
    { &PageOptions::underline, "<u>", "</u>" },     { &PageOptions::strike, "<strike>", "</strike>" },
};

} // namespace

std::string HtmlTop(const PageOptions &options)
{
    std::string head;
    head += "<html><head><title>";
    head += options.title;
    head += "</title>";
    head += options.headTags;
    head += "</head>";

    head += "<body bgcolor=\"#";
    head += options.backgroundColor;
    head += '"';
    if (options.useBackgroundImage) {
        head += " background=\"";
        head += options.backgroundImage;
        head += '"';
    }
    head += '>';

    if (options.center)
        head += "<center>";
    if (options.addLink) {
        head += "<a href=\"";
        head += options.linkAddress;
        head += "\">";
    }

    if (options.fontFace != BrowserDefaultFace) {
        head += "<basefont face=\"";
        head += options.fontFace;
        head += "\" size=";
    } else {
        head += "<basefont size=";
    }
    head += '"';
    head += options.fontSize;
    head += "\">";

    head += options.beforePicture;
    head += "<pre>";
    head += options.fixTagOpen;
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
    tail += "</font>";
    tail += options.fixTagClose;
    tail += "</pre>";
    if (options.addLink)
        tail += "</a>";
    if (options.center)
        tail += "</center>";
    tail += options.afterPicture;
    tail += "</body></html>";
    return tail;
}

} // namespace tessik
