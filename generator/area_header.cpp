// Area header files: the coloured .ASC file the BBS shows above an area's
// file listing. Colour codes take four bytes of a line but no screen column,
// so the fills below count the codes of their line; every box line is 79
// columns on screen.
#include "area_header.h"

#include <cstring>
#include <string>

#include "cp437.h"
#include "credits.h"
#include "system.h"
#include "uploaded_text.h"

namespace {

// The BBS's in-text colour code: Ctrl-K, "b", then the attribute as two
// lowercase hexadecimal digits, background first.
constexpr std::size_t kColourCodeBytes = 4;
constexpr std::string_view kWhite = "\x0B" "b0f";         // the first line, the download count
constexpr std::string_view kLightBlue = "\x0B" "b09";     // the box
constexpr std::string_view kYellow = "\x0B" "b0e";        // "Area:", the description
constexpr std::string_view kLightMagenta = "\x0B" "b0d";  // the area name
constexpr std::string_view kLightGreen = "\x0B" "b0a";    // the texts around the count and the uploader
constexpr std::string_view kLightCyan = "\x0B" "b0b";     // the file name
constexpr std::string_view kMagenta = "\x0B" "b05";       // the size
constexpr std::string_view kGreenOnBlue = "\x0B" "b1a";   // the uploader
constexpr std::string_view kCyan = "\x0B" "b03";          // the totals

// Screen columns of the box: the area line's middle "│" in column 48, the
// closing "│" of every line in column 79, "Total size of files: " from column 46.
constexpr std::size_t kAreaNameEnd = 47;
constexpr std::size_t kBoxInnerEnd = 78;
constexpr std::size_t kTotalSizeColumn = 46;
constexpr int kAreaColumns = 46, kNumberColumns = 30, kBoxColumns = 77;

// A header line with the number of colour codes it holds.
struct HeaderLine {
    Text<255> Bytes;
    int Codes = 0;
};

void AppendColour(HeaderLine& line, std::string_view code) {
    Append(line.Bytes, code);
    ++line.Codes;
}

void AppendText(HeaderLine& line, std::string_view text) { Append(line.Bytes, text); }

// A text of the upload: nothing in it may end the line or the file, or
// start a colour code of its own.
void AppendUploadedText(HeaderLine& line, std::string_view text) {
    const std::size_t start = line.Bytes.Length;
    Append(line.Bytes, text);
    BlankReshapingBytes(line.Bytes.Chars + start, line.Bytes.Length - start, UploadedInto::Header);
}

// Fills the line with spaces until it reaches `column` on screen.
void FillToColumn(HeaderLine& line, std::size_t column) {
    FillTo(line.Bytes, column + static_cast<std::size_t>(line.Codes) * kColourCodeBytes);
}

// A box line in light blue: `left`, runs of `widths` "─" with `tee` between, `right`.
HeaderLine BoxLine(char left, std::initializer_list<int> widths, char tee, char right) {
    HeaderLine line;
    AppendColour(line, kLightBlue);
    AppendEdge(line.Bytes, left, widths, tee, right);
    return line;
}

// Fills to the box's inner end and closes the line with a light blue "│".
void CloseLine(HeaderLine& line) {
    FillToColumn(line, kBoxInnerEnd);
    AppendColour(line, kLightBlue);
    Append(line.Bytes, kVertical);
}

void WriteHeaderLine(OutputFile& file, const HeaderLine& line) { WriteOutputLine(file, line.Bytes.View()); }

// A line of the box that begins with a bare "│" and a space.
HeaderLine InnerLine() {
    HeaderLine line;
    Append(line.Bytes, kVertical);
    Append(line.Bytes, ' ');
    return line;
}

void WriteMostPopularBlock(OutputFile& file, const AreaBest& best, bool creditUploader) {
    FileRecord kept;
    DecodeFileRecord(best.Record, kept);
    kept.FileDescription = ShownDescription(kept.FileDescription);
    HeaderLine downloads = InnerLine();
    AppendColour(downloads, kLightGreen);
    AppendText(downloads, "Most popular file in this area (which was downloaded ");
    AppendColour(downloads, kWhite);
    AppendDecimal(downloads.Bytes, best.Count);
    AppendColour(downloads, kLightGreen);
    AppendText(downloads, " times) is:");
    CloseLine(downloads);
    WriteHeaderLine(file, downloads);

    HeaderLine named = InnerLine();
    AppendColour(named, kLightCyan);
    AppendUploadedText(named, kept.FileName);
    AppendText(named, "  ");
    AppendColour(named, kMagenta);
    AppendDecimal(named.Bytes, kept.FileSize);
    AppendText(named, "  ");
    AppendColour(named, kYellow);
    AppendUploadedText(named, kept.FileDescription);
    CloseLine(named);
    WriteHeaderLine(file, named);

    if (creditUploader) {
        HeaderLine thanks = InnerLine();
        AppendColour(thanks, kLightGreen);
        AppendText(thanks, "Thanks goes to ");
        AppendColour(thanks, kGreenOnBlue);
        AppendUploadedText(thanks, FileUploader(kept));
        AppendColour(thanks, kLightGreen);
        AppendText(thanks, " for uploading this file");
        CloseLine(thanks);
        WriteHeaderLine(file, thanks);
    }

    WriteHeaderLine(file, BoxLine(kTeeRight, {kBoxColumns}, 0, kTeeLeft));
}

// A header this user may not replace, kept as it is: the operator's own
// write-protected file is a choice, told in a notice; another account's
// file is named with the reason, and the run's exit code says it.
void ReportKeptHeader(AreaHeaders& headers, const HostPath& path, NameHolder holder, const DosFile& file) {
    std::string line = "veldorin: kept ";
    line.append(path.View());
    if (holder == NameHolder::ThisUser) {
        line += ", which is write-protected";
    } else {
        const char* reason = FailureReason(file);
        line += ", another user's file that may not be replaced (";
        line += reason != nullptr ? reason : "Permission denied";
        line += ")";
        headers.KeptOthers = true;
    }
    WriteErrorLine(line);
}

}  // namespace

void ClearAreaBest(AreaHeaders& headers) { headers.Best = AreaBest{}; }

void TrackAreaBest(AreaHeaders& headers, const FileRecord& file) {
    AreaBest& best = headers.Best;
    // Strict: among equal counts the first file stays, and 0 downloads never count.
    if (file.FileDownloads <= best.Count) return;
    std::memcpy(best.Record, file.Bytes, kFileRecordSize);
    best.Count = file.FileDownloads;
}

void WriteAreaHeader(AreaHeaders& headers, Console& screen, const RunInputs& inputs, const AreaRecord& area,
                     int areaNumber,
                     std::int64_t fileCount, std::int64_t byteCount) {
    // Only areas 1 to 400 have a file name; any other area gets no header
    // rather than the name of another area's header.
    HostPath path;
    PathLook look;
    if (!AreaFilePath(headers.EzyPath, areaNumber, ".ASC", path, &look)) return;
    CheckHeaderTarget(inputs, screen, path, &look);
    // Anyone who may write in an area directory may have put a link, a
    // named pipe or a device there: a header never writes through one, it
    // takes its place. A file there that may not be replaced stops this
    // header only.
    OutputFile& file = headers.File;
    const NameHolder holder = CreateOutputUnlessHeld(file, screen, path, LinkRule::Replace, DeviceRule::Replace, &look);
    if (holder != NameHolder::None) {
        ReportKeptHeader(headers, path, holder, file.File);
        return;
    }

    HeaderLine produced;
    AppendColour(produced, kWhite);
    AppendText(produced, " ---> This header was produced by: Veldorin v");
    AppendText(produced, kVersionText);
    AppendText(produced, " ");
    AppendText(produced, kHeaderCredit);
    AppendText(produced, " <---");
    WriteHeaderLine(file, produced);

    WriteHeaderLine(file, BoxLine(kTopLeft, {kAreaColumns, kNumberColumns}, kTeeDown, kTopRight));

    HeaderLine areaLine;
    AppendColour(areaLine, kLightBlue);
    Append(areaLine.Bytes, kVertical);
    AppendColour(areaLine, kYellow);
    AppendText(areaLine, " Area: ");
    AppendColour(areaLine, kLightMagenta);
    AppendText(areaLine, area.AreaName.View());
    FillToColumn(areaLine, kAreaNameEnd);
    AppendColour(areaLine, kLightBlue);
    Append(areaLine.Bytes, kVertical);
    AppendText(areaLine, "      ");
    AppendColour(areaLine, kLightGreen);
    AppendText(areaLine, "Area number: ");
    AppendText(areaLine, AreaNumberText(areaNumber).View());
    CloseLine(areaLine);
    WriteHeaderLine(file, areaLine);

    WriteHeaderLine(file, BoxLine(kTeeRight, {kAreaColumns, kNumberColumns}, kTeeUp, kTeeLeft));

    if (headers.Best.Count != 0) WriteMostPopularBlock(file, headers.Best, headers.CreditUploader);

    HeaderLine totals = InnerLine();
    AppendColour(totals, kCyan);
    AppendText(totals, "  Total files in area: ");
    AppendDecimal(totals.Bytes, fileCount);
    FillToColumn(totals, kTotalSizeColumn - 1);
    AppendText(totals, "Total size of files: ");
    AppendText(totals, KbText(byteCount).View());
    AppendText(totals, "kb");
    CloseLine(totals);
    WriteHeaderLine(file, totals);

    WriteHeaderLine(file, BoxLine(kBottomLeft, {kBoxColumns}, 0, kBottomRight));
    FinishOutput(file);
}
