#pragma once

#include "pageoptions.h"

#include <string>

namespace tessik {

// The page head: everything written before the first pixel, ending with the opening fixed
// text tag and the opening style tags. Option texts are inserted verbatim.
std::string HtmlTop(const PageOptions &options);

// The page tail: everything written after the last row, beginning with the closing style tags
// and the "</font>" that closes the last colour run.
std::string HtmlBottom(const PageOptions &options);

} // namespace tessik
