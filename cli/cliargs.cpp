#include "cliargs.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace tessik::cli {

namespace {

enum class Takes { Nothing, Value };

struct Flag
{
    std::string_view longName;
    char shortName;
    Takes takes;
};

constexpr Flag Flags[] = {
    { "output", 'o', Takes::Value },  { "scale", 's', Takes::Value },  { "title", 0, Takes::Value },
    { "bg-color", 0, Takes::Value },  { "bg-image", 0, Takes::Value }, { "link", 0, Takes::Value },
    { "center", 0, Takes::Nothing },  { "face", 0, Takes::Value },     { "size", 0, Takes::Value },
    { "tag", 0, Takes::Value },       { "fill", 0, Takes::Value },     { "ascii", 0, Takes::Value },
    { "bold", 0, Takes::Nothing },    { "italic", 0, Takes::Nothing }, { "underline", 0, Takes::Nothing },
    { "strike", 0, Takes::Nothing },  { "small", 0, Takes::Nothing },  { "large", 0, Takes::Nothing },
    { "sub", 0, Takes::Nothing },     { "sup", 0, Takes::Nothing },    { "head", 0, Takes::Value },
    { "before", 0, Takes::Value },    { "after", 0, Takes::Value },    { "open", 0, Takes::Nothing },
    { "quiet", 'q', Takes::Nothing }, { "help", 'h', Takes::Nothing }, { "version", 0, Takes::Nothing },
};

const Flag *findLong(std::string_view name)
{
    for (const Flag &flag : Flags) {
        if (flag.longName == name)
            return &flag;
    }
    return nullptr;
}

const Flag *findShort(char name)
{
    for (const Flag &flag : Flags) {
        if (flag.shortName != 0 && flag.shortName == name)
            return &flag;
    }
    return nullptr;
}

Arguments usageError(std::string message)
{
    Arguments result;
    result.action = Action::UsageError;
    result.error = std::move(message);
    return result;
}

std::optional<std::string> upperColorCode(std::string_view text)
{
    if (text.size() != 6)
        return std::nullopt;
    std::string code;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return code;
}

// Applies one option to `result`; returns the usage error, empty when the value is fine.
std::string apply(Arguments &result, std::string_view name, const std::string &value)
{
    PageOptions &page = result.page;
    if (name == "output") {
        if (value.empty())
            return "the output file name is empty";
        result.page.htmlFile = value;
    } else if (name == "scale") {
        if (value.empty() || value.size() > 3
            || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return "the scale must be a whole percentage from 0 to 999, not \"" + value + "\"";
        result.scale = std::stoi(value);
        page.scale = std::to_string(result.scale);
    } else if (name == "title") {
        page.title = value;
    } else if (name == "bg-color") {
        const auto code = upperColorCode(value);
        if (!code)
            return "the background colour must be six hexadecimal digits RRGGBB, not \"" + value + "\"";
        page.backgroundColor = *code;
    } else if (name == "bg-image") {
        page.useBackgroundImage = true;
        page.backgroundImage = value;
    } else if (name == "link") {
        page.addLink = true;
        page.linkAddress = value;
    } else if (name == "center") {
        page.center = true;
    } else if (name == "face") {
        page.fontFace = value;
    } else if (name == "size") {
        if (value != "1" && value != "2")
            return "the font size must be 1 or 2, not \"" + value + "\"";
        page.fontSize = value;
    } else if (name == "tag") {
        const auto pair = fixedTagPairNamed(value);
        if (!pair)
            return "the text tag must be tt, kbd, samp or code, not \"" + value + "\"";
        page.fixTagOpen = pair->open;
        page.fixTagClose = pair->close;
    } else if (name == "fill") {
        const size_t length = characterCount(value);
        if (length < 1 || length > 2)
            return "the fill must be one or two characters, not \"" + value + "\"";
        page.fill = value;
    } else if (name == "ascii") {
        if (value.empty())
            return "the ascii picture file name is empty";
        page.useAscii = true;
        page.asciiFile = value;
        result.asciiFile = value;
    } else if (name == "bold") {
        page.bold = true;
    } else if (name == "italic") {
        page.italic = true;
    } else if (name == "underline") {
        page.underline = true;
    } else if (name == "strike") {
        page.strike = true;
    } else if (name == "small") {
        page.small = true;
    } else if (name == "large") {
        page.large = true;
    } else if (name == "sub") {
        page.subscript = true;
    } else if (name == "sup") {
        page.superscript = true;
    } else if (name == "head") {
        page.headTags = value;
    } else if (name == "before") {
        page.beforePicture = value;
    } else if (name == "after") {
        page.afterPicture = value;
    } else if (name == "open") {
        result.open = true;
    } else if (name == "quiet") {
        result.quiet = true;
    } else if (name == "help") {
        result.action = Action::Help;
    } else if (name == "version") {
        if (result.action != Action::Help)
            result.action = Action::Version;
    }
    return {};
}

} // namespace

Arguments parseArguments(const std::vector<std::string> &args)
{
    Arguments result;
    std::vector<std::string> pictures;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            pictures.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const Flag *flag = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown;
        if (arg.starts_with("--")) {
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos)
                inlineValue = arg.substr(equals + 1);
            flag = findLong(name);
            shown = "--" + name;
        } else {
            flag = findShort(arg[1]);
            if (arg.size() > 2)
                inlineValue = arg.substr(2);
            shown = arg.substr(0, 2);
        }
        if (!flag)
            return usageError("unknown option " + shown);
        std::string value;
        if (flag->takes == Takes::Value) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return usageError("the option " + shown + " needs a value");
            }
        } else if (inlineValue) {
            return usageError("the option " + shown + " takes no value");
        }
        const std::string problem = apply(result, flag->longName, value);
        if (!problem.empty())
            return usageError(problem);
    }

    if (result.action == Action::Help || result.action == Action::Version)
        return result;
    if (pictures.empty())
        return usageError("no picture file given");
    if (pictures.size() > 1)
        return usageError("only one picture file can be given, not " + std::to_string(pictures.size()));
    if (result.page.htmlFile.empty())
        return usageError("no output file given (-o FILE, or -o - for standard output)");
    if (result.page.small && result.page.large)
        return usageError("--small and --large cannot be used together");
    if (result.page.subscript && result.page.superscript)
        return usageError("--sub and --sup cannot be used together");
    result.page.pictureFile = pictures.front();
    return result;
}

std::string versionText()
{
    return std::string("tessik-cli ") + TESSIK_VERSION + "\n";
}

std::string helpText()
{
    return R"(Usage: tessik-cli [options] PICTURE

Turns a picture into a coloured ASCII-art web page: every pixel of the scaled
picture becomes one or two characters in the pixel's colour.
PICTURE may be a bitmap (.bmp, .dib, run-length .rle), a Windows or enhanced
metafile (.wmf, .emf), an icon or cursor (.ico, .cur), PNG, JPEG or GIF.

Output:
  -o, --output FILE    write the page to FILE (required); - writes to standard output
  -s, --scale PERCENT  scale the picture, 0 to 999 percent (default 100; 0 = natural size)
      --open           open the finished page with the desktop's default program
  -q, --quiet          no progress bar and no summary on standard error

Web page:
      --title TEXT     page title (default "Untitled")
      --bg-color RRGGBB
                       background colour (default 000000); pixels of this colour
                       are left blank with the fixed fill
      --bg-image PATH  use PATH as the page's background image
      --link URL       make the picture a link to URL
      --center         centre the picture

Font and fill:
      --face NAME      base font face (default: the browser's own)
      --size 1|2       base font size (default 1)
      --tag tt|kbd|samp|code
                       fixed-width text tag around the picture (default tt)
      --fill TEXT      the one or two characters written for each pixel (default XX)
      --ascii FILE     take the characters from the text in FILE instead, one per pixel
      --bold, --italic, --underline, --strike
      --small, --large, --sub, --sup
                       text styles (--small excludes --large, --sub excludes --sup)

Extra HTML (inserted as given):
      --head HTML      in the page head
      --before HTML    before the picture
      --after HTML     after the picture

  -h, --help           show this help
      --version        show the version

Exit status: 0 when the page was written, 1 when a file could not be read or
written (nothing is written then), 2 for a wrong command line, 128 plus the
signal's number when a signal stopped it: 130 for Ctrl+C, 143 for SIGTERM, 129
when the terminal was closed (the old page is kept then too).

Example:
  tessik-cli -s 50 --title "Our logo" --bold -o logo.htm logo.bmp
)";
}

} // namespace tessik::cli
