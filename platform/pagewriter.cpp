#include "pagewriter.h"

#include "pagefile.h"

namespace tessik::platform {

PageWriteResult writePageFile(const Canvas &canvas, const PageOptions &options, std::string_view asciiText,
                              const QString &path, const RunProgress &progress)
{
    using Outcome = PageWriteResult::Outcome;
    if (canvas.pixelCount() == 0)
        return { Outcome::Failed, QStringLiteral("the picture has no pixels at this scale") };

    PageFile file(path);
    if (!file.open())
        return { Outcome::Failed, file.error() };
    switch (generatePage(canvas, options, asciiText, file, progress)) {
    case RunResult::Written:
        break;
    case RunResult::Stopped:
        file.discard();
        return { Outcome::Stopped, {} };
    case RunResult::SinkFailed:
        return { Outcome::Failed, file.error() };
    case RunResult::EmptyCanvas:
        file.discard();
        return { Outcome::Failed, QStringLiteral("the picture has no pixels at this scale") };
    }
    if (!file.commit())
        return { Outcome::Failed, file.error() };
    return { Outcome::Written, {} };
}

} // namespace tessik::platform
