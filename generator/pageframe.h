// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"

#include <string>
#include <string_view>

namespace tessik {

// The page head: everything written before the first pixel, ending with the opening fixed
// text tag, the font tag that carries the face and size, and the opening style tags. The head
// declares the page UTF-8 and sets the picture's rows two characters tall, so that a cell of
// two fill characters is square. Option texts are inserted verbatim (as UTF-8: see
// utf8text.h), except that a `"` in an attribute value (the link, the font face, the
// background image) is written as `&quot;`, so it cannot end the attribute.
std::string HtmlTop(const PageOptions &options);

// The page tail: everything written after the last row, beginning with the closing style
// tags, the "</font>" that closes the last colour run and the one that closes the face and size.
std::string HtmlBottom(const PageOptions &options);

// Appends `value` as the inside of a double-quoted attribute: every `"` becomes `&quot;`,
// everything else stays as it is.
void appendAttributeValue(std::string &out, std::string_view value);

} // namespace tessik
