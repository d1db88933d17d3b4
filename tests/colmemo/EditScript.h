// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Edit scripts for a page pane and a plain editor: the steps a user takes (keys, typing, a click
// or a drag that places the caret or a selection, text put on the clipboard by another program),
// pages with one or two long lines, and random scripts drawn from a seed.

#include <QString>
#include <Qt>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace colmemo::memotest {

inline constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
inline constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
inline constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// One thing a user does. Offsets count characters of the text; where a soft break lies at one,
// `after` picks the pane position just after it, as a click at the start of a row there does.
struct Step {
    enum Kind { Key, Type, Place, Select, Clip } kind = Key;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text{};  // typed, or put on the clipboard (a null text empties it)
    int offset = 0;
    bool after = false;
    int anchor = 0;  // of a selection
    bool anchorAfter = false;
};

inline Step KeyStep(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {.kind = Step::Key, .key = key, .modifiers = modifiers};
}
inline Step TypeStep(const QString& text) {
    return {.kind = Step::Type, .text = text};
}
inline Step PlaceStep(int offset, bool after = false) {
    return {.kind = Step::Place, .offset = offset, .after = after};
}
inline Step SelectStep(int anchor, bool anchorAfter, int offset, bool after) {
    return {.kind = Step::Select,
            .offset = offset,
            .after = after,
            .anchor = anchor,
            .anchorAfter = anchorAfter};
}
inline Step ClipStep(const QString& text) {
    return {.kind = Step::Clip, .text = text};
}
inline Step TypeStep(const char16_t* text) {
    return TypeStep(QString::fromUtf16(text));
}
inline Step ClipStep(const char16_t* text) {
    return ClipStep(QString::fromUtf16(text));
}

// Keys whose effect depends on how the rows are laid out (a soft break ends a row): Home, End,
// Up, Down, Page Up and Page Down, with or without Shift.
bool MovesByRows(const Step& step);

// The step as C++ source, so that a reduced script can become a row of the table.
std::string SourceOf(const Step& step);
std::string SourceOf(const std::vector<Step>& steps);

// A page of a few short lines and one or two lines of 5,000 to 200,000 characters: tags, words,
// spaces, tabs, no-break spaces, characters outside the Basic Multilingual Plane, letters with
// combining marks and flags, and now and then a long stretch with no place to cut but between
// characters. Lines end in CR LF.
QString PageOf(std::uint32_t seed);

// Draws the next step of a script. `textLength` is the text's length now, `softBreaks` the text
// offsets where the page pane holds a soft break: clicks and drags aim at them often.
Step NextStep(std::mt19937& random, int textLength, const std::vector<int>& softBreaks);

}  // namespace colmemo::memotest
