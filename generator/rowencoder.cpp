// SPDX-License-Identifier: MIT
#include "rowencoder.h"

#include "pageframe.h"

namespace tessik {

namespace {

// Chooses a run's encoder once from the format and keeps it in the variant that RowEncoder passes
// its calls to; the same test decides whether the page has a head and a tail.
std::variant<PixelEncoder, AnsiEncoder> encoderFor(const PageOptions &options, std::string_view asciiText)
{
    if (options.format == PageFormat::Ansi)
        return AnsiEncoder(options, asciiText);
    return PixelEncoder(options, asciiText);
}

} // namespace

RowEncoder::RowEncoder(const PageOptions &options, std::string_view asciiText)
    : m_encoder(encoderFor(options, asciiText))
{
}

std::string pageHead(const PageOptions &options)
{
    return options.format == PageFormat::Ansi ? std::string() : HtmlTop(options);
}

std::string pageTail(const PageOptions &options)
{
    // The condition covers the whole concatenation, so terminal text gets no line end here either.
    return options.format == PageFormat::Ansi ? std::string() : HtmlBottom(options) + "\r\n";
}

} // namespace tessik
