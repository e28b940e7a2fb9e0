// Options, the files in turn, and the output written whole or not at all.
#include "command_line.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos_file.h"
#include "dos_path.h"
#include "html_page.h"
#include "preview.h"

namespace {

enum class ColourWhen : std::uint8_t { Auto, Always, Never };

struct ShowOptions {
    ColourWhen Colours = ColourWhen::Auto;
    bool Html = false;
    const char* Title = nullptr;       // --title; the first file's name when not given
    const char* OutputName = nullptr;  // -o; standard output when not given
    std::vector<const char*> Names;
};

enum class ReadResult : std::uint8_t { Run, Done, Wrong };

constexpr std::string_view kUsage = "Usage: veldshow [OPTION]... FILE...";
constexpr std::string_view kHelp =
    "\n"
    "Shows header .ASC files and list files as the BBS shows them: on a UTF-8\n"
    "terminal, or as one web page with --html. FILE may be a DOS path, found in\n"
    "any letter case; - reads standard input.\n"
    "\n"
    "  --color[=WHEN], --colour[=WHEN]\n"
    "                     colours: auto (the default; only on a terminal, not with\n"
    "                     NO_COLOR set or TERM=dumb), always or never; without\n"
    "                     WHEN, always\n"
    "  --plain            the same as --color=never\n"
    "  --html             one HTML page of all the files, in UTF-8\n"
    "  --title=TEXT       the page's title (default: the first file's name)\n"
    "  -o, --output=FILE  write to FILE, replaced only once all is written\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 shown, 1 a file could not be read or the output not written,\n"
    "2 a wrong command line.\n";
constexpr std::string_view kVersion = "veldshow " VELDSHOW_VERSION "\n";
constexpr std::string_view kStandardInputName = "standard input";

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

void ReportWrongCommandLine(ShowOutput& output, std::string_view problem) {
    WriteMessage(output, std::string("veldshow: ") + std::string(problem));
    WriteMessage(output, kUsage);
}

std::string_view ShownName(std::string_view name) { return name == "-" ? kStandardInputName : name; }

// Reads the options and the names. --help and --version are answered at
// once; a wrong command line is answered with its message and the usage.
ReadResult ReadOptions(int count, const char* const* arguments, ShowOptions& options, ShowOutput& output) {
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            options.Names.push_back(arguments[i]);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value", or "-o" with its value attached or as the next argument.
        std::string_view name = argument;
        const char* value = nullptr;
        if (argument.starts_with("--") && argument.find('=') != std::string_view::npos) {
            name = argument.substr(0, argument.find('='));
            value = arguments[i] + name.size() + 1;
        } else if (argument.starts_with("-o") && argument.size() > 2) {
            name = "-o";
            value = arguments[i] + 2;
        }
        const bool takesValue = name == "-o" || name == "--output" || name == "--title";
        if (takesValue && value == nullptr) {
            if (i + 1 == count) {
                ReportWrongCommandLine(output, "option " + std::string(name) + " needs a value");
                return ReadResult::Wrong;
            }
            value = arguments[++i];
        }
        const bool colour = name == "--color" || name == "--colour";
        if (value != nullptr && !takesValue && !colour) {
            ReportWrongCommandLine(output, "option " + std::string(name) + " takes no value");
            return ReadResult::Wrong;
        }

        if (name == "-h" || name == "--help") {
            EmitOutput(output, kUsage);
            EmitOutput(output, kHelp);
            return ReadResult::Done;
        } else if (name == "-V" || name == "--version") {
            EmitOutput(output, kVersion);
            return ReadResult::Done;
        } else if (name == "--plain") {
            options.Colours = ColourWhen::Never;
        } else if (colour) {
            const std::string_view when = value == nullptr ? "always" : value;
            if (when == "auto") {
                options.Colours = ColourWhen::Auto;
            } else if (when == "always") {
                options.Colours = ColourWhen::Always;
            } else if (when == "never") {
                options.Colours = ColourWhen::Never;
            } else {
                ReportWrongCommandLine(output, std::string(name) + " takes auto, always or never, not '" +
                                                   std::string(when) + "'");
                return ReadResult::Wrong;
            }
        } else if (name == "--html") {
            options.Html = true;
        } else if (name == "--title") {
            options.Title = value;
        } else if (name == "-o" || name == "--output") {
            options.OutputName = value;
        } else {
            ReportWrongCommandLine(output, "unknown option " + std::string(argument));
            return ReadResult::Wrong;
        }
    }
    if (options.Names.empty()) {
        WriteMessage(output, kUsage);
        return ReadResult::Wrong;
    }
    if (options.Title != nullptr && !options.Html) {
        ReportWrongCommandLine(output, "--title needs --html");
        return ReadResult::Wrong;
    }
    return ReadResult::Run;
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

// Shows one file, or standard input for "-". Returns false after its message
// when it could not be opened or read; what was shown of it stays shown.
bool ShowFile(Preview& preview, ShowOutput& output, std::string_view name) {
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
    if (preview.Style == ShowStyle::Html) BeginPageSection(output, ShownName(name));
    std::uint8_t chunk[4096];
    for (;;) {
        std::size_t got = 0;
        error = ReadRecord(*file, chunk, sizeof chunk, got);
        if (got > 0) PreviewBytes(preview, output, chunk, got);
        // Past a Ctrl-Z, or once the output failed, the rest would not be shown.
        if (error != kDosOk || got < sizeof chunk || preview.Ended || output.OutputFailed) break;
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
        if (known && identity.Device == target.Device && identity.Inode == target.Inode) {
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
    switch (ReadOptions(argumentCount, arguments, options, output)) {
        case ReadResult::Wrong: return 2;
        case ReadResult::Done: return FlushOutput(output) ? 0 : 1;
        case ReadResult::Run: break;
    }

    // The named output is written beside its target and takes its place only
    // when complete, so a failed run leaves the page that was there before.
    std::unique_ptr<DosFile> target;
    if (options.OutputName != nullptr) {
        HostPath path;
        ResolveDosPath(options.OutputName, path);
        // A typo such as "-o ALL.LST ALL.LST" would replace an input with the page.
        const char* input = nullptr;
        if (OutputIsAnInput(path, options, input)) {
            ReportWrongCommandLine(output, "the output " + std::string(options.OutputName) + " is also the input " +
                                               std::string(ShownName(input)));
            return 2;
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
    if (preview.Style == ShowStyle::Html)
        BeginPage(output, options.Title != nullptr ? options.Title : ShownName(options.Names.front()));
    bool shown = true;
    for (const char* name : options.Names) {
        shown = ShowFile(preview, output, name);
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
