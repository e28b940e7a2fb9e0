// Options, the files in turn, and the output written whole or not at all.
#include "command_line.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos_file.h"
#include "dos_path.h"
#include "html_page.h"
#include "option_table.h"
#include "preview.h"
#include "program_end.h"

namespace {

enum class ColourWhen : std::uint8_t { Auto, Always, Never };

struct ShowOptions {
    ColourWhen Colours = ColourWhen::Auto;
    bool Html = false;
    const char* Title = nullptr;       // --title; kUntitled when not given
    const char* OutputName = nullptr;  // -o; standard output when not given
    std::vector<const char*> Names;
    std::vector<const char*> Labels;   // each name's --label, or nullptr
};

// The options, in the order --help shows them. A new option is an entry
// here and a case in ReadOptions.
enum ShowOption : int { kColourOption, kPlainOption, kHtmlOption, kTitleOption, kLabelOption, kOutputOption, kHelpOption, kVersionOption };
constexpr OptionSpec kShowOptions[] = {
    {kColourOption, "", "--color", OptionValue::Optional, "WHEN", "",
     "colours: auto (the default; only on a terminal, not with\n"
     "NO_COLOR set or TERM=dumb), always or never; without\n"
     "WHEN, always",
     false, false},
    {kColourOption, "", "--colour", OptionValue::Optional, "WHEN", "", "", false, false},
    {kPlainOption, "", "--plain", OptionValue::None, "", "", "the same as --color=never", false, false},
    {kHtmlOption, "", "--html", OptionValue::None, "", "", "one HTML page of all the files, in UTF-8", false, false},
    {kTitleOption, "", "--title", OptionValue::Required, "TEXT", "", "the page's title (default: Files)", false, false},
    {kLabelOption, "", "--label", OptionValue::Required, "TEXT", "",
     "the page's heading of the FILE that follows (default:\n"
     "its file name, without its directories)",
     false, false},
    {kOutputOption, "-o", "--output", OptionValue::Required, "FILE", "", "write to FILE, replaced only once all is written",
     false, false},
    {kHelpOption, "-h", "--help", OptionValue::None, "", "", "show this help and exit", true, false},
    {kVersionOption, "-V", "--version", OptionValue::None, "", "", "show the version and exit", true, false},
};

constexpr std::string_view kUsage = "Usage: veldshow [OPTION]... FILE...";
constexpr OptionTable kShowCommandLine = {"veldshow", "usage: veldshow [OPTION]... FILE...", kShowOptions, false};
constexpr std::string_view kHelpHead =
    "\n"
    "Shows header .ASC files and list files as the BBS shows them: on a UTF-8\n"
    "terminal, or as one web page with --html. FILE may be a DOS path, found in\n"
    "any letter case; - reads standard input. After -- every argument is a FILE.\n"
    "\n";
constexpr std::string_view kHelpTail =
    "\n"
    "Exit status: 0 shown, 1 a file could not be read or the output not written,\n"
    "64 a wrong command line.\n";
constexpr std::string_view kVersion = "veldshow " VELDSHOW_VERSION "\n";
constexpr std::string_view kStandardInputName = "standard input";
// The page's title when none is given: a neutral one, never a name of the
// server's files.
constexpr const char* kUntitled = "Files";

const char* DosErrorText(int error) {
    switch (error) {
        case kFileNotFound: return "file not found";
        case kPathNotFound: return "path not found";
        case kTooManyOpenFiles: return "too many open files";
        case kAccessDenied: return "access denied";
        case kDiskWriteFailure: return "disk full or write failure";
        case kFileNotOpen: return "not open";
        default: return "read error";
    }
}

// The failure of an open or a create, with the reason the file layer gave
// where it refused the name itself (a link of another account).
std::string OpenErrorText(int error, const DosFile& file) {
    std::string text = DosErrorText(error);
    if (file.Reason[0] != 0 && file.Kind == FileKind::Regular) {
        text += " (";
        text += file.Reason;
        text += ")";
    }
    return text;
}

const char* KindText(FileKind kind) {
    switch (kind) {
        case FileKind::Directory: return "it is a directory";
        case FileKind::CharacterDevice: return "it is a character device";
        case FileKind::BlockDevice: return "it is a block device";
        case FileKind::NamedPipe: return "it is a named pipe";
        case FileKind::Socket: return "it is a socket";
        default: return "it is not a regular file";
    }
}

void ReportProblem(ShowOutput& output, std::string_view what, std::string_view name, std::string_view problem) {
    std::string message = "veldshow: ";
    message += what;
    message += ' ';
    message += name;
    message += ": ";
    message += problem;
    WriteMessage(output, message);
}

// One line naming the problem and the usage; the exit code of a wrong command line.
int RefuseWrongCommandLine(ShowOutput& output, std::string_view problem) {
    FlushOutput(output);
    WriteMessage(output, RefusalLine(kShowCommandLine, problem));
    return kWrongCommandLine;
}

std::string_view ShownName(std::string_view name) { return name == "-" ? kStandardInputName : name; }

// Reads the options and the names. --help and --version are answered at
// once; a wrong command line is answered with its message and the usage.
// Returns the exit code, or -1 when the files are to be shown.
int ReadOptions(int count, const char* const* arguments, ShowOptions& options, ShowOutput& output) {
    CommandLine line;
    ReadCommandLine(kShowCommandLine, count, arguments, line);
    if (!line.Problem.empty()) return RefuseWrongCommandLine(output, line.Problem);
    if (line.Answer == kHelpOption) {
        EmitOutput(output, kUsage);
        EmitOutput(output, kHelpHead);
        EmitOutput(output, FormatOptionHelp(kShowCommandLine));
        EmitOutput(output, kHelpTail);
        return FlushOutput(output) ? 0 : 1;
    }
    if (line.Answer == kVersionOption) {
        EmitOutput(output, kVersion);
        return FlushOutput(output) ? 0 : 1;
    }
    std::vector<GivenOption> labels;
    for (const GivenOption& given : line.Options) {
        switch (given.Id) {
            case kPlainOption: options.Colours = ColourWhen::Never; break;
            case kColourOption: {
                const std::string_view when = given.Value == nullptr ? "always" : given.Value;
                if (when == "auto") {
                    options.Colours = ColourWhen::Auto;
                } else if (when == "always") {
                    options.Colours = ColourWhen::Always;
                } else if (when == "never") {
                    options.Colours = ColourWhen::Never;
                } else {
                    return RefuseWrongCommandLine(output, std::string(given.Name) + " takes auto, always or never, not '" +
                                                              std::string(when) + "'");
                }
                break;
            }
            case kHtmlOption: options.Html = true; break;
            case kTitleOption: options.Title = given.Value; break;
            case kLabelOption: labels.push_back(given); break;
            case kOutputOption: options.OutputName = given.Value; break;
        }
    }
    options.Names = line.Operands;
    if (options.Names.empty()) {
        WriteMessage(output, kUsage);
        return kWrongCommandLine;
    }
    // A label names the file given right after it; a later one before the
    // same file wins.
    options.Labels.assign(options.Names.size(), nullptr);
    for (const GivenOption& label : labels) {
        if (!options.Html) return RefuseWrongCommandLine(output, "--label needs --html");
        if (label.OperandsBefore == options.Names.size())
            return RefuseWrongCommandLine(output, "--label needs a FILE after it");
        options.Labels[label.OperandsBefore] = label.Value;
    }
    if (options.Title != nullptr && !options.Html) return RefuseWrongCommandLine(output, "--title needs --html");
    return -1;
}

ShowStyle StyleOf(const ShowOptions& options, const ShowOutput& output) {
    if (options.Html) return ShowStyle::Html;
    switch (options.Colours) {
        case ColourWhen::Always: return ShowStyle::Colour;
        case ColourWhen::Never: return ShowStyle::Plain;
        case ColourWhen::Auto: break;
    }
    return OutputTakesColours(output) ? ShowStyle::Colour : ShowStyle::Plain;
}

// The page's heading of each name: its label, or its file name alone.
std::vector<std::string> PageHeadings(const ShowOptions& options) {
    std::vector<std::string> headings;
    for (std::size_t i = 0; i < options.Names.size(); ++i) {
        const std::string_view name = options.Names[i];
        if (options.Labels[i] != nullptr) {
            headings.emplace_back(options.Labels[i]);
        } else {
            headings.emplace_back(name == "-" ? kStandardInputName : PageFileName(name));
        }
    }
    return headings;
}

// Shows one file, or standard input for "-", in the page under `section`.
// Returns false after its message when it could not be opened or read; what
// was shown of it stays shown.
bool ShowFile(Preview& preview, ShowOutput& output, std::string_view name, const PageSection& section) {
    auto file = std::make_unique<DosFile>();
    int error = kDosOk;
    if (name == "-") {
        error = OpenStandardInput(*file);
    } else {
        // The name may be a DOS path as the BBS's files use it, found in any letter case.
        HostPath path;
        ResolveDosPath(name, path);
        error = OpenRegularFile(*file, path);
    }
    const FileKind kind = file->Kind;
    if (error != kDosOk) {
        // What the files before it showed comes first, then the message.
        FlushOutput(output);
        ReportProblem(output, kind == FileKind::Regular ? "cannot open" : "cannot show", ShownName(name),
                      kind == FileKind::Regular ? OpenErrorText(error, *file) : KindText(kind));
        return false;
    }
    if (preview.Style == ShowStyle::Html) BeginPageSection(output, section);
    // Read in chunks of a fixed size, the last one short.
    std::uint8_t spare[4096];
    RecordCursor cursor;
    for (;;) {
        const std::uint8_t* chunk = NextRecord(*file, sizeof spare, spare, cursor, error);
        if (chunk != nullptr) {
            PreviewBytes(preview, output, chunk, sizeof spare);
        } else if (cursor.ShortBytes > 0) {
            PreviewBytes(preview, output, spare, cursor.ShortBytes);
        }
        // Past a Ctrl-Z, or once the output failed, the rest would not be shown.
        if (chunk == nullptr || preview.Ended || output.OutputFailed) break;
    }
    // What was shown stays shown, and the terminal gets its colours back either way.
    FinishPreview(preview, output);
    if (preview.Style == ShowStyle::Html) EndPageSection(output);
    CloseFile(*file);
    if (error != kDosOk) {
        FlushOutput(output);
        ReportProblem(output, "cannot read", ShownName(name), DosErrorText(error));
        return false;
    }
    return true;
}

// True when `output` names an existing regular file that is also one of
// the inputs (the same file under any name), which the page would replace.
bool OutputIsAnInput(const HostPath& output, const ShowOptions& options, const char*& input) {
    FileIdentity target;
    if (!ReadRegularFileIdentity(output, target)) return false;
    for (const char* name : options.Names) {
        FileIdentity identity;
        bool known = false;
        if (std::string_view(name) == "-") {
            known = ReadStandardInputIdentity(identity);
        } else {
            HostPath path;
            ResolveDosPath(name, path);
            known = ReadRegularFileIdentity(path, identity);
        }
        if (known && SameFile(identity, target)) {
            input = name;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

int RunWithDirectories(int argumentCount, const char* const* arguments, ShowOutput& output) {
    ShowOptions options;
    if (const int code = ReadOptions(argumentCount, arguments, options, output); code >= 0) return code;

    // The named output is written beside its target and takes its place only
    // when complete, so a failed run leaves the page that was there before.
    std::unique_ptr<DosFile> target;
    if (options.OutputName != nullptr) {
        HostPath path;
        ResolveDosPath(options.OutputName, path);
        // A typo such as "-o ALL.LST ALL.LST" would replace an input with the page.
        const char* input = nullptr;
        if (OutputIsAnInput(path, options, input)) {
            return RefuseWrongCommandLine(output, "the output " + std::string(options.OutputName) +
                                                      " is also the input " + std::string(ShownName(input)));
        }
        target = std::make_unique<DosFile>();
        const int error = CreateReplacement(*target, path);
        if (error != kDosOk) {
            ReportProblem(output, "cannot create", options.OutputName, OpenErrorText(error, *target));
            return 1;
        }
        output.File = target.get();
    }

    Preview preview;
    preview.Style = StyleOf(options, output);
    std::vector<PageSection> sections;
    if (preview.Style == ShowStyle::Html) {
        sections = PlanPageSections(PageHeadings(options));
        BeginPage(output, options.Title != nullptr ? options.Title : kUntitled, sections);
    } else {
        sections.resize(options.Names.size());
    }
    bool shown = true;
    for (std::size_t i = 0; i < options.Names.size(); ++i) {
        shown = ShowFile(preview, output, options.Names[i], sections[i]);
        if (!shown || output.OutputFailed) break;
    }
    if (shown && preview.Style == ShowStyle::Html) EndPage(output);
    const bool written = FlushOutput(output);
    output.File = nullptr;

    if (target == nullptr) {
        if (!written) WriteMessage(output, "veldshow: cannot write to standard output");
        return shown && written ? 0 : 1;
    }
    if (!shown || !written) {
        AbandonFile(*target);
        if (!written) ReportProblem(output, "cannot write", options.OutputName, DosErrorText(output.FileError));
        return 1;
    }
    const int error = CloseFile(*target);
    if (error != kDosOk) {
        ReportProblem(output, "cannot write", options.OutputName, DosErrorText(error));
        return 1;
    }
    return 0;
}

}  // namespace

int RunVeldshow(int argumentCount, const char* const* arguments, ShowOutput& output) {
    // Directories are read afresh by each run, and once; the tables are
    // touched only as they are used.
    const std::unique_ptr<DirectoryCache> directories(new DirectoryCache);
    UseDirectoryCache(directories.get());
    const int code = RunWithDirectories(argumentCount, arguments, output);
    UseDirectoryCache(nullptr);
    return code;
}
