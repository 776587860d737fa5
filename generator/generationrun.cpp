#include "generationrun.h"

#include "pageframe.h"
#include "pixelencoder.h"

#include <algorithm>

namespace tessik {

RunResult generatePage(const Canvas &canvas, const PageOptions &options, std::string_view asciiText,
                       PageSink &sink, const RunProgress &progress)
{
    if (canvas.width == 0 || canvas.height == 0 || canvas.pixels == nullptr)
        return RunResult::EmptyCanvas;

    PixelEncoder encoder(options, asciiText);
    // The sink writes on a thread of its own while the next buffer is encoded.
    OutputBuffer out(sink, std::max(OutputBuffer::DefaultCapacity, 4 * encoder.maxPixelBytes()),
                     OutputBuffer::Writing::Background);
    const uint64_t total = canvas.pixelCount();

    if (!out.append(HtmlTop(options)))
        return RunResult::SinkFailed;
    for (size_t i = 0; i < canvas.height; ++i) {
        if (!encoder.encodeRow(canvas.row(i), canvas.width, out) || !encoder.endRow(out))
            return RunResult::SinkFailed;
        if (progress && !progress(encoder.pixelCount(), total))
            return RunResult::Stopped;
    }
    if (!out.append(HtmlBottom(options)) || !out.append("\r\n") || !out.finish())
        return RunResult::SinkFailed;
    return RunResult::Written;
}

} // namespace tessik
