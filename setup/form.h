// The configuration form: logo, shade, the framed panel of nine fields,
// field editing, the help box and the quit box.
#pragma once

#include <string_view>

#include "setup_state.h"

enum class FrameMode { Form, Plain };

// How the operator left the form in the quit box.
enum class FormExit { Save, Leave };

// Draws the form and edits the fields until the operator leaves it in the
// quit box: to save, with white on black in effect, or without saving, on a
// cleared screen.
FormExit RunForm(SetupState& state);

// Edits `text` on the row of the current field until Enter, Down, Up, F1 or
// Ctrl-End; sets state.ExitKey to the key's code (13, 80, 72, 59, 117).
// F10, and End where the keyboard cannot tell it from Ctrl-End, count as Ctrl-End. The
// field takes no more characters than its record field holds, and a number
// field only what keeps it a decimal number from -32768 to 32767, so that
// what the form shows is what is saved.
void EditField(SetupState& state, Text<kFieldCapacity>& text);

// A single-line box with its shadow: in form mode the panel with the nine
// fields and the status line, in plain mode an empty box.
void DrawFrame(SetupState& state, int x, int y, int width, int height, FrameMode mode);

// Repaints the shade over a closed plain box and its shadow.
void RestoreShade(SetupState& state, int x, int y, int width, int height);

