// SPDX-License-Identifier: MIT
#include "cliargs.h"

#include "runmerger.h"
#include "utf8text.h"

#include <algorithm>
#include <cctype>
#include <getopt.h>
#include <optional>
#include <set>
#include <string_view>

namespace tessik::cli {

namespace {

// The options of tessik-cli: the long name, whether a value follows, and the short letter
// (0 for none). Options without a letter are told apart by their index, from LongOnly up.
struct Flag
{
    const char *longName;
    bool takesValue;
    char shortName;
};

constexpr Flag Flags[] = {
    { "output", true, 'o' },
    { "output-dir", true, 0 },
    { "scale", true, 's' },
    { "width", true, 0 },
    { "height", true, 0 },
    { "title", true, 0 },
    { "bg-color", true, 0 },
    { "bg-image", true, 0 },
    { "link", true, 0 },
    { "center", false, 0 },
    { "face", true, 0 },
    { "size", true, 0 },
    { "tag", true, 0 },
    { "fill", true, 0 },
    { "ascii", true, 0 },
    { "bold", false, 0 },
    { "italic", false, 0 },
    { "underline", false, 0 },
    { "strike", false, 0 },
    { "small", false, 0 },
    { "large", false, 0 },
    { "sub", false, 0 },
    { "sup", false, 0 },
    { "head", true, 0 },
    { "before", true, 0 },
    { "after", true, 0 },
    { "open", false, 0 },
    { "quiet", false, 'q' },
    { "no-auto-rotate", false, 0 },
    { "help", false, 'h' },
    { "version", false, 'V' },
    { "format", true, 'f' },
    { "colors", true, 0 },
    { "tolerance", true, 0 },
};

constexpr int LongOnly = 256;

// What getopt_long returns for `flag`: its letter, or LongOnly plus its index.
int codeOf(const Flag &flag)
{
    return flag.shortName != 0 ? flag.shortName : LongOnly + static_cast<int>(&flag - Flags);
}

const Flag *flagWithCode(int code)
{
    for (const Flag &flag : Flags) {
        if (codeOf(flag) == code)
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
        result.output = value;
    } else if (name == "scale") {
        if (value.empty() || value.size() > 3
            || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return "the scale must be a whole percentage from 0 to 999, not \"" + value + "\"";
        result.scale = std::stoi(value);
    } else if (name == "tolerance") {
        if (value.empty() || value.size() > 2
            || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; })
            || std::stoi(value) > RunMerger::MaxTolerance)
            return "the colour tolerance must be a whole number from 0 to 32, not \"" + value + "\"";
        page.colorTolerance = std::stoi(value);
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
        const size_t length = characterCount(textAsUtf8(value));
        if (length < 1 || length > 2)
            return "the fill must be one or two characters, not \"" + value + "\"";
        page.fill = value;
    } else if (name == "ascii") {
        if (value.empty())
            return "the ascii picture file name is empty";
        page.asciiMode = true;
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
    } else if (name == "no-auto-rotate") {
        result.autoRotate = false;
    } else if (name == "help") {
        result.action = Action::Help;
    } else if (name == "version") {
        if (result.action != Action::Help)
            result.action = Action::Version;
    }
    return {};
}

// --format and --colors; returns the usage error, empty when the value is fine.
std::string applyTerminalOption(PageOptions &page, std::string_view name, const std::string &value)
{
    if (name == "format") {
        if (value == "html")
            page.format = PageFormat::Html;
        else if (value == "ansi")
            page.format = PageFormat::Ansi;
        else
            return "the format must be html or ansi, not \"" + value + "\"";
        return {};
    }
    static constexpr std::pair<std::string_view, TerminalColors> Colors[] = {
        { "full", TerminalColors::Full },
        { "256", TerminalColors::Xterm256 },
        { "16", TerminalColors::Basic16 },
        { "none", TerminalColors::None },
    };
    for (const auto &[text, colors] : Colors) {
        if (value == text) {
            page.terminalColors = colors;
            return {};
        }
    }
    return "the colors must be full, 256, 16 or none, not \"" + value + "\"";
}

// What the terminal decides once every option is read: with no -o and a terminal on standard
// output (and no --format html), the picture is shown there, fitted to its width unless a size
// was given; and the terminal's colours, unless --colors chose them.
void settleTerminal(Arguments &result, const Surroundings &surroundings, bool formatGiven, bool colorsGiven,
                    bool sizeGiven)
{
    PageOptions &page = result.page;
    if (!result.batch() && result.output.empty() && surroundings.stdoutIsTerminal
        && !(formatGiven && page.format == PageFormat::Html)) {
        result.toTerminal = true;
        result.output = "-";
        page.format = PageFormat::Ansi;
        if (!sizeGiven)
            result.fitColumns = std::max(1, surroundings.terminalColumns);
    }
    if (!colorsGiven)
        page.terminalColors = terminalColorsFrom(surroundings);
}

// Why getopt_long refused the long option `argument` (as typed, "--name" or "--name=value").
std::string longOptionProblem(std::string_view argument)
{
    const std::string_view typed = argument.substr(2, argument.find('=') - 2);
    std::vector<std::string> candidates;
    for (const Flag &flag : Flags) {
        const std::string_view name = flag.longName;
        if (name == typed) {
            // Known, so getopt_long refused the value joined to it.
            return "the option --" + std::string(name) + " takes no value";
        }
        if (name.starts_with(typed))
            candidates.push_back("--" + std::string(name));
    }
    if (candidates.size() > 1) {
        std::string list;
        for (const std::string &candidate : candidates)
            list += (list.empty() ? "" : ", ") + candidate;
        return "the option --" + std::string(typed) + " is ambiguous: it could be " + list;
    }
    if (candidates.size() == 1)
        return "the option " + candidates.front() + " takes no value";
    return "unknown option --" + std::string(typed);
}

// A whole number of cells for --width or --height, or none.
std::optional<int> cellCount(const std::string &value)
{
    if (value.empty() || value.size() > 9
        || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const long long cells = std::stoll(value);
    if (cells < 1 || cells > MaxCells)
        return std::nullopt;
    return static_cast<int>(cells);
}

// The checks that concern the command line as a whole, once every option is read.
std::string wholeLineProblem(const Arguments &result, bool scaleGiven)
{
    const PageOptions &page = result.page;
    if (result.pictures.empty())
        return "no picture file given";
    if ((result.width != 0 || result.height != 0) && scaleGiven)
        return "--width and --height set the size in cells and cannot be used with --scale";
    if (page.small && page.large)
        return "--small and --large cannot be used together";
    if (page.subscript && page.superscript)
        return "--sub and --sup cannot be used together";
    if (!result.batch()) {
        if (result.pictures.size() > 1)
            return "only one picture file can be given, not " + std::to_string(result.pictures.size())
                + " (--output-dir DIR writes a page for each)";
        if (result.output.empty())
            return "no output file given (-o FILE, or -o - for standard output)";
        return {};
    }
    if (!result.output.empty())
        return "-o and --output-dir cannot be used together";
    if (result.open)
        return "--open opens one page and cannot be used with --output-dir";
    std::set<std::string> names;
    for (const std::string &picture : result.pictures) {
        if (picture == StandardInputName)
            return "standard input (-) gives no name for a page in --output-dir";
        const std::string name = batchPageName(picture, page.format);
        if (name == batchPageName({}, page.format))
            return "\"" + picture + "\" names no file";
        if (!names.insert(name).second)
            return "two pictures would both be written to \"" + name + "\" in the --output-dir folder";
    }
    return {};
}

} // namespace

Arguments parseArguments(const std::vector<std::string> &args)
{
    return parseArguments(args, Surroundings {});
}

Arguments parseArguments(const std::vector<std::string> &args, const Surroundings &surroundings)
{
    std::vector<option> longOptions;
    std::string shortOptions = ":"; // ':' is returned for a missing value, '?' for the rest
    for (const Flag &flag : Flags) {
        longOptions.push_back(
            option { flag.longName, flag.takesValue ? required_argument : no_argument, nullptr, codeOf(flag) });
        if (flag.shortName != 0) {
            shortOptions += flag.shortName;
            if (flag.takesValue)
                shortOptions += ':';
        }
    }
    longOptions.push_back(option {});

    // getopt_long reorders its argument vector, so it gets copies; the first is the program.
    std::vector<std::string> copies { "tessik-cli" };
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &copy : copies)
        argv.push_back(copy.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    Arguments result;
    bool scaleGiven = false;
    bool formatGiven = false;
    bool colorsGiven = false;
    optind = 0; // 0 starts the C library's parser afresh, also after an earlier call
    opterr = 0; // the messages are ours
    for (;;) {
        const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1)
            break;
        const std::string_view typed = argv[static_cast<size_t>(optind - 1)];
        if (code == ':') {
            const Flag *flag = flagWithCode(optopt);
            const std::string shown = typed.starts_with("--") || flag == nullptr || flag->shortName == 0
                ? "--" + std::string(flag != nullptr ? flag->longName : "")
                : std::string("-") + flag->shortName;
            return usageError("the option " + shown + " needs a value");
        }
        if (code == '?') {
            if (optopt != 0 && flagWithCode(optopt) == nullptr)
                return usageError("unknown option -" + std::string(1, static_cast<char>(optopt)));
            return usageError(longOptionProblem(typed));
        }
        const Flag *flag = flagWithCode(code);
        if (flag == nullptr)
            return usageError("unknown option " + std::string(typed));
        const std::string name = flag->longName;
        const std::string value = flag->takesValue && optarg != nullptr ? optarg : "";
        std::string problem;
        if (name == "output-dir") {
            if (value.empty())
                problem = "the output folder name is empty";
            result.outputDir = value;
        } else if (name == "width" || name == "height") {
            const std::optional<int> cells = cellCount(value);
            if (!cells)
                problem = "the " + name + " must be a whole number of cells from 1 to " + std::to_string(MaxCells)
                    + ", not \"" + value + "\"";
            else
                (name == "width" ? result.width : result.height) = *cells;
        } else if (name == "format" || name == "colors") {
            (name == "format" ? formatGiven : colorsGiven) = true;
            problem = applyTerminalOption(result.page, name, value);
        } else {
            scaleGiven = scaleGiven || name == "scale";
            problem = apply(result, name, value);
        }
        if (!problem.empty())
            return usageError(problem);
    }
    for (int i = optind; i < argc; ++i)
        result.pictures.emplace_back(argv[static_cast<size_t>(i)]);

    if (result.action == Action::Help || result.action == Action::Version)
        return result;
    settleTerminal(result, surroundings, formatGiven, colorsGiven,
                   scaleGiven || result.width != 0 || result.height != 0);
    if (const std::string problem = wholeLineProblem(result, scaleGiven); !problem.empty())
        return usageError(problem);
    return result;
}

std::string batchPageName(const std::string &picture, PageFormat format)
{
    const size_t slash = picture.rfind('/');
    std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + (format == PageFormat::Ansi ? ".ans" : ".htm");
}

CellSize cellSize(int naturalWidth, int naturalHeight, int width, int height)
{
    // The side that follows: given x other natural side / given natural side, rounded half up.
    const auto follow = [](int64_t given, int64_t naturalGiven, int64_t naturalOther) {
        if (naturalGiven <= 0)
            return int64_t { 1 };
        return std::max<int64_t>(1, (2 * given * naturalOther + naturalGiven) / (2 * naturalGiven));
    };
    if (width > 0 && height > 0)
        return CellSize { width, height };
    if (width > 0)
        return CellSize { width, follow(width, naturalWidth, naturalHeight) };
    if (height > 0)
        return CellSize { follow(height, naturalHeight, naturalWidth), height };
    return CellSize { naturalWidth, naturalHeight };
}

CellSize terminalCellSize(int naturalWidth, int naturalHeight, int columns, int fillLength)
{
    const int64_t width = std::max(1, columns / std::max(1, fillLength));
    if (naturalWidth <= 0 || naturalHeight <= 0)
        return CellSize { width, 1 };
    // A cell of two characters is square; one of one character is half as wide as it is tall.
    const int64_t across = int64_t { naturalWidth } * (fillLength == 1 ? 2 : 1);
    return CellSize { width, std::max<int64_t>(1, (2 * width * naturalHeight + across) / (2 * across)) };
}

TerminalColors terminalColorsFrom(const Surroundings &surroundings)
{
    if (!surroundings.noColor.empty() || surroundings.term == "dumb")
        return TerminalColors::None;
    if (surroundings.colorTerm == "truecolor" || surroundings.colorTerm == "24bit")
        return TerminalColors::Full;
    if (surroundings.term.find("256color") != std::string::npos)
        return TerminalColors::Xterm256;
    return TerminalColors::Basic16;
}

} // namespace tessik::cli
