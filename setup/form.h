// The configuration form: logo, shade, the framed panel of nine fields,
// field editing, the help box and the quit box.
#pragma once

#include <string_view>

#include "setup_state.h"

enum class FrameMode { Form, Plain };

// Draws the form and edits the fields until the operator confirms saving in
// the quit box; then returns with white on black in effect. Leaving without
// saving ends the program through ShowClosingLines.
void RunForm(SetupState& state);

// Edits `text` on the row of the current field until Enter, Down, Up, F1 or
// Ctrl-End; sets state.ExitKey to the key's code (13, 80, 72, 59, 117).
void EditField(SetupState& state, Text<kFieldCapacity>& text, std::size_t maximumLength);

// A single-line box with its shadow: in form mode the panel with the nine
// fields and the status line, in plain mode an empty box.
void DrawFrame(SetupState& state, int x, int y, int width, int height, FrameMode mode);

// Repaints the shade over a closed plain box and its shadow.
void RestoreShade(SetupState& state, int x, int y, int width, int height);

// The label of field `field` (1 to 9), 22 characters.
std::string_view FieldLabel(int field);
