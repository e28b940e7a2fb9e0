// The form's fields as texts: each one's text as the record gives it, and
// what the editor lets the operator store: the fields whose texts the
// generator would read otherwise than meant (an area range that admits no
// area, a negative day count, a top list longer than it can rank) take only
// what it reads as meant. The form and --set both ask here.
#pragma once

#include <string_view>

#include "list_config.h"
#include "setup_state.h"

// Why a text is refused, and what the field takes.
struct FieldRefusal {
    std::string_view Problem;  // "the first number is above the second"
    std::string_view Allowed;  // "0 to 100"
};

// True, with `refusal` filled in, when the field's text is one to refuse:
// NewFilesDays outside 0 to 32767, TopEntries outside 0 to 100, an
// AreaNumbers other than empty, N, LOW-HIGH or -HIGH (each number an
// optional "+" and decimal digits or "$" and hexadecimal ones, up to 32767;
// LOW not above HIGH, HIGH at least 1). Every other field takes any text.
bool RefuseFieldText(int field, std::string_view text, FieldRefusal& refusal);

// One field's text as the record gives it.
void FieldTextOf(const ListConfig& config, int field, Text<kFieldCapacity>& text);
