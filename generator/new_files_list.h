// The new-files list: the files of the listed areas that are younger than
// NewFilesDays, under the same area headings as the complete list, with the
// same banner and footer and a head naming the day count.
#pragma once

#include <cstdint>
#include <optional>

#include "generator_state.h"

// The empty line and the head line after the banner.
void WriteNewFilesHead(GeneratorState& state);

// 365 × (year − 1900) + 30 × month + day, modulo 65536: a measure of age, not a calendar.
std::uint16_t DayNumber(int year, int month, int day);

// Today's DayNumber minus the file's, modulo 65536.
std::uint16_t FileAge(const DosDate& today, const FileDay& date);

// A file is new when its age is below NewFilesDays; a file without a date never is.
bool IsNewFile(const GeneratorState& state, const std::optional<FileDay>& date);

// Writes the file's line when the file is new, after the area's heading the
// first time the area has a new file.
void OfferNewFile(GeneratorState& state, const std::optional<FileDay>& date, const Text<90>& fileLine,
                  const Text<80>& headingLine);

// The next area starts without a heading in the new-files list.
void EndNewFilesArea(GeneratorState& state);

void FinishNewFilesList(GeneratorState& state);
