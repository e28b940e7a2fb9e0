// Area header files: the coloured .ASC file the BBS shows above an area's
// file listing. Colour codes take four bytes of a line but no screen column,
// so the fills below count bytes and every box line is 79 columns on screen.
#include "area_header.h"

#include "cp437.h"
#include "credits.h"
#include "generator_state.h"
#include "program_end.h"

namespace {

using HeaderLine = Text<255>;

// The BBS's in-text colour code: Ctrl-K, "b", then the attribute as two
// lowercase hexadecimal digits, background first.
void AppendColour(HeaderLine& line, std::string_view attribute) {
    Append(line, '\x0B');
    Append(line, 'b');
    Append(line, attribute);
}

// A full-width box line: left end, 77 columns, right end; a tee at `teeColumn`
// (counted within the 77) when given.
HeaderLine BoxLine(char left, char right, char tee = 0, int teeColumn = 0) {
    HeaderLine line;
    AppendColour(line, "09");
    Append(line, left);
    for (int column = 1; column <= 77; ++column) Append(line, column == teeColumn ? tee : kHorizontal);
    Append(line, right);
    return line;
}

// Fills to `width` bytes and closes the line with a light blue "│".
void CloseLine(HeaderLine& line, std::size_t width) {
    FillTo(line, width);
    AppendColour(line, "09");
    Append(line, kVertical);
}

struct HeaderWriter {
    GeneratorState& State;
    const HostPath& Path;

    void Write(const HeaderLine& line) const {
        const int error = WriteTextLine(State.HeaderFile, line.View());
        if (error != kDosOk) EndWithRunTimeError(State.Screen, error, "write", Path.View());
    }
};

void WriteMostPopularBlock(const HeaderWriter& out, const AreaBest& best, bool creditUploader) {
    HeaderLine downloads;
    Append(downloads, kVertical);
    Append(downloads, ' ');
    AppendColour(downloads, "0a");
    Append(downloads, "Most popular file in this area (which was downloaded ");
    AppendColour(downloads, "0f");
    AppendDecimal(downloads, best.Count);
    AppendColour(downloads, "0a");
    Append(downloads, " times) is:");
    CloseLine(downloads, 90);
    out.Write(downloads);

    HeaderLine file;
    Append(file, kVertical);
    Append(file, ' ');
    AppendColour(file, "0b");
    Append(file, best.FileName.View());
    Append(file, "  ");
    AppendColour(file, "05");
    AppendDecimal(file, best.Size);
    Append(file, "  ");
    AppendColour(file, "0e");
    Append(file, best.Description.View());
    CloseLine(file, 90);
    out.Write(file);

    if (creditUploader) {
        HeaderLine thanks;
        Append(thanks, kVertical);
        Append(thanks, ' ');
        AppendColour(thanks, "0a");
        Append(thanks, "Thanks goes to ");
        AppendColour(thanks, "1a");
        Append(thanks, best.Uploader.View());
        AppendColour(thanks, "0a");
        Append(thanks, " for uploading this file");
        CloseLine(thanks, 90);
        out.Write(thanks);
    }

    out.Write(BoxLine(kTeeRight, kTeeLeft));
}

}  // namespace

void ClearAreaBest(GeneratorState& state) { state.Best = AreaBest{}; }

void TrackAreaBest(GeneratorState& state, const FileRecord& file) {
    AreaBest& best = state.Best;
    // Strict: among equal counts the first file stays, and 0 downloads never count.
    if (file.FileDownloads <= best.Count) return;
    best.FileName = file.FileName;
    best.Count = file.FileDownloads;
    best.Description = file.FileDescription;
    best.Size = file.FileSize;
    best.Uploader = file.FileUploader;
}

void WriteAreaHeader(GeneratorState& state, const AreaRecord& area, int areaNumber, std::int64_t fileCount,
                     std::int64_t byteCount) {
    // Only areas 1 to 400 have a file name; any other area gets no header
    // rather than the name of another area's header.
    HostPath path;
    if (!AreaFilePath(state.EzyPath, areaNumber, ".ASC", path)) return;
    const int createError = CreateFile(state.HeaderFile, path);
    if (createError != kDosOk) EndWithRunTimeError(state.Screen, createError, "create", path.View());
    const HeaderWriter out{state, path};

    HeaderLine produced;
    AppendColour(produced, "0f");
    Append(produced, " ---> This header was produced by: Veldorin v");
    Append(produced, kVersionText);
    Append(produced, ' ');
    Append(produced, kHeaderCredit);
    Append(produced, " <---");
    out.Write(produced);

    out.Write(BoxLine(kTopLeft, kTopRight, kTeeDown, 47));

    HeaderLine areaLine;
    AppendColour(areaLine, "09");
    Append(areaLine, kVertical);
    AppendColour(areaLine, "0e");
    Append(areaLine, " Area: ");
    AppendColour(areaLine, "0d");
    Append(areaLine, area.AreaName.View());
    FillTo(areaLine, 59);
    AppendColour(areaLine, "09");
    Append(areaLine, kVertical);
    Append(areaLine, "      ");
    AppendColour(areaLine, "0a");
    Append(areaLine, "Area number: ");
    Append(areaLine, AreaNumberText(areaNumber).View());
    CloseLine(areaLine, 98);
    out.Write(areaLine);

    out.Write(BoxLine(kTeeRight, kTeeLeft, kTeeUp, 47));

    if (state.Best.Count != 0) WriteMostPopularBlock(out, state.Best, state.CreditUploader);

    HeaderLine totals;
    Append(totals, kVertical);
    Append(totals, ' ');
    AppendColour(totals, "03");
    Append(totals, "  Total files in area: ");
    AppendDecimal(totals, fileCount);
    FillTo(totals, 49);
    Append(totals, "Total size of files: ");
    Append(totals, KbText(byteCount).View());
    Append(totals, "kb");
    CloseLine(totals, 82);
    out.Write(totals);

    out.Write(BoxLine(kBottomLeft, kBottomRight));

    // Closing writes what is still buffered: a full disk shows here.
    const int closeError = CloseFile(state.HeaderFile);
    if (closeError != kDosOk) EndWithRunTimeError(state.Screen, closeError, "write", path.View());
}
