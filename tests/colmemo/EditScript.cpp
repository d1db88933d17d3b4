// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/colmemo/EditScript.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace colmemo::memotest {
namespace {

// Draws random pages and edit steps, and writes steps back as C++ source. PageOf seeds its own
// generator, so a page depends on its seed alone, while NextStep advances the caller's generator
// and also reads the current text length and soft breaks, so a script repeats only if these match
// at each step. The tables and the order of draws are part of what a seed means: changing either
// gives other pages and steps, and offsets recorded against a seeded page then point at other
// text.
template <class T, std::size_t N>
const T& Pick(std::mt19937& random, const std::array<T, N>& from) {
    // The distribution includes both bounds, so N - 1 is the last index and an empty array is not
    // allowed.
    return from[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

bool Chance(std::mt19937& random, double p) {
    return std::bernoulli_distribution(p)(random);
}

// The space is listed twice, so it is drawn 2 times in 16.
const std::array<QString, 16> kTokens = {"<b>",
                                         "</b>",
                                         "<p>",
                                         "<a href=\"x.html\">",
                                         "river",
                                         "the",
                                         "mill",
                                         " ",
                                         " ",
                                         "\t",
                                         "\u00a0",
                                         "\U0001F30A",
                                         "\U0001F1E9\U0001F1EA",
                                         "e\u0301",
                                         "a\u0308\u0323",
                                         "caf\u00e9"};

// A stretch with no '>' and no space: the pane must cut it between two characters.
const std::array<QString, 4> kUncuttable = {"x", "e\u0301", "\U0001F1E9\U0001F1EA", "\U0001F30Ab"};

// The length is uniform in its logarithm, so short lines are as well covered as long ones: half
// the draws fall below about 31,600, the square root of 5,000 times 200,000.
QString LongLine(std::mt19937& random) {
    const double lowest = std::log(5'000.0), highest = std::log(200'000.0);
    const int length = int(std::exp(std::uniform_real_distribution<>(lowest, highest)(random)));
    QString line;
    // Pieces are added whole, so the line can end past the drawn length, by a long stretch if that
    // came last.
    while (line.size() < length) {
        if (Chance(random, 0.002)) {
            // 2,100 to 5,099 copies; a flag takes four UTF-16 units, so its run can reach 20,396.
            line += Pick(random, kUncuttable).repeated(2'100 + int(random() % 3'000));
        } else {
            line += Pick(random, kTokens);
        }
    }
    return line;
}

struct KeyChoice {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int weight;
};

// Weights are relative to their sum, now 95, so plain Left comes up 6 times in 95. A key added
// here also needs an entry in KeyNames, or SourceOf prints it as Qt::Key_unknown.
const KeyChoice kKeys[] = {
    {Qt::Key_Left, {}, 6},         {Qt::Key_Right, {}, 6},
    {Qt::Key_Left, kShift, 4},     {Qt::Key_Right, kShift, 4},
    {Qt::Key_Left, kCtrl, 4},      {Qt::Key_Right, kCtrl, 4},
    {Qt::Key_Left, kCtrlShift, 4}, {Qt::Key_Right, kCtrlShift, 4},
    {Qt::Key_Home, kCtrl, 1},      {Qt::Key_End, kCtrl, 1},
    {Qt::Key_Home, kCtrlShift, 1}, {Qt::Key_End, kCtrlShift, 1},
    {Qt::Key_Home, {}, 2},         {Qt::Key_End, {}, 2},
    {Qt::Key_Home, kShift, 1},     {Qt::Key_End, kShift, 1},
    {Qt::Key_Up, {}, 1},           {Qt::Key_Down, {}, 1},
    {Qt::Key_Up, kShift, 1},       {Qt::Key_Down, kShift, 1},
    {Qt::Key_PageUp, {}, 1},       {Qt::Key_PageDown, kShift, 1},
    {Qt::Key_Backspace, {}, 6},    {Qt::Key_Delete, {}, 6},
    {Qt::Key_Backspace, kCtrl, 4}, {Qt::Key_Delete, kCtrl, 4},
    {Qt::Key_Return, {}, 2},       {Qt::Key_Return, kShift, 1},
    {Qt::Key_Tab, {}, 1},          {Qt::Key_X, kCtrl, 2},
    {Qt::Key_C, kCtrl, 2},         {Qt::Key_V, kCtrl, 4},
    {Qt::Key_Z, kCtrl, 6},         {Qt::Key_Z, kCtrlShift, 3},
    {Qt::Key_Y, kCtrl, 1},         {Qt::Key_A, kCtrl, 1},
};

// The combining mark is typed on its own, so it can join whatever character stands before the
// caret.
const std::array<QString, 9> kTyped = {"a",      "b",      " ",          "<",     ">",
                                       "\u00a0", "\u0301", "\U0001F30A", "\u00e9"};

QString ClipboardText(std::mt19937& random) {
    switch (random() % 8) {
        case 0:
            return {};
        case 1:
            // 18 characters 600 times: a single line of 10,800.
            return QString("<b>long paste</b> ").repeated(600);
        case 2:
            return "two\nlines";
        case 3:
            return "\u0301";
        case 4:
            return "a\r\nb";
        case 5:
            return "\U0001F1E9\U0001F1EA";
        default:
            return "word";
    }
}

Step KeyOf(std::mt19937& random) {
    static const int total = [] {
        int sum = 0;
        for (const KeyChoice& choice : kKeys) {
            sum += choice.weight;
        }
        return sum;
    }();
    int draw = int(random() % unsigned(total));
    for (const KeyChoice& choice : kKeys) {
        // Walks the table, using up the draw weight by weight: a draw of 8 leaves 2 after plain
        // Left, then -4 at plain Right, which is chosen.
        if ((draw -= choice.weight) < 0) {
            return KeyStep(choice.key, choice.modifiers);
        }
    }
    // Not reached while the draw is below the sum of the weights; it gives the function a value on
    // every path.
    return KeyStep(Qt::Key_Right);
}

// An offset at a soft break or a few characters from one, else anywhere in the text.
int OffsetOf(std::mt19937& random, int textLength, const std::vector<int>& softBreaks) {
    // The empty test comes first because the remainder below needs at least one soft break.
    if (softBreaks.empty() || Chance(random, 0.25)) {
        // The added one makes the end of the text a possible offset and keeps the divisor above
        // zero for an empty text.
        return int(random() % unsigned(textLength + 1));
    }
    // Lands from 3 before to 3 after the break; the clamp matters for breaks near either end of
    // the text.
    const int near = softBreaks[random() % softBreaks.size()] + int(random() % 7) - 3;
    return std::clamp(near, 0, textLength);
}

}  // namespace

bool MovesByRows(const Step& step) {
    // Ctrl+Home and Ctrl+End go to the ends of the document, wherever the rows break.
    if (step.kind != Step::Key || (step.modifiers & Qt::ControlModifier)) {
        return false;
    }
    switch (step.key) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

QString PageOf(std::uint32_t seed) {
    std::mt19937 random(seed);
    QString page = "<html><body>\r\n<h1>A page</h1>\r\n" + LongLine(random) + "\r\n<p>short\r\n";
    if (Chance(random, 0.3)) {
        page += LongLine(random) + "\r\n";
    }
    return page + "</body></html>\r\n";
}

Step NextStep(std::mt19937& random, int textLength, const std::vector<int>& softBreaks) {
    // Six draws in ten, 4 to 9, fall to the default and press a key.
    switch (random() % 10) {
        case 0: {
            QString text;
            for (int n = 1 + int(random() % 3); n > 0; --n) {
                text += Pick(random, kTyped);
            }
            return TypeStep(text);
        }
        case 1:
            return PlaceStep(OffsetOf(random, textLength, softBreaks), Chance(random, 0.5));
        case 2: {
            const int anchor = OffsetOf(random, textLength, softBreaks);
            // Half the selections end within 20 characters of the anchor, and may be empty; the
            // others can span many blocks.
            const int offset = Chance(random, 0.5)
                                   ? std::clamp(anchor + int(random() % 41) - 20, 0, textLength)
                                   : OffsetOf(random, textLength, softBreaks);
            return SelectStep(anchor, Chance(random, 0.5), offset, Chance(random, 0.5));
        }
        case 3:
            // Only fills the clipboard; the text reaches the editors when a later step pastes it.
            return ClipStep(ClipboardText(random));
        default:
            return KeyOf(random);
    }
}

namespace {

std::string Quoted(const QString& text) {
    // Keeps a null text apart from an empty one, which prints as u"".
    if (text.isNull()) {
        return "QString()";
    }
    std::string out = "u\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != u'"' && u != u'\\') {
            out += char(u);
        } else {
            // Backslash, x, four digits and the terminating zero take 7 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%04x", unsigned(u));
            out += escaped;
            out += "\" u\"";  // ends the escape's hex digits (a space: \"u would be a suffix)
        }
    }
    return out + "\"";
}

std::string ModifiersOf(Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier;
    // The leading comma lets the result follow the key's name directly; with neither modifier it
    // is empty and KeyStep's default applies.
    return ctrl && shift ? ", kCtrlShift" : ctrl ? ", kCtrl" : shift ? ", kShift" : "";
}

const std::map<int, const char*>& KeyNames() {
    static const std::map<int, const char*> names = {
        {Qt::Key_Left, "Left"},     {Qt::Key_Right, "Right"},
        {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},
        {Qt::Key_Home, "Home"},     {Qt::Key_End, "End"},
        {Qt::Key_PageUp, "PageUp"}, {Qt::Key_PageDown, "PageDown"},
        {Qt::Key_Delete, "Delete"}, {Qt::Key_Backspace, "Backspace"},
        {Qt::Key_Return, "Return"}, {Qt::Key_Tab, "Tab"},
        {Qt::Key_X, "X"},           {Qt::Key_C, "C"},
        {Qt::Key_V, "V"},           {Qt::Key_Z, "Z"},
        {Qt::Key_Y, "Y"},           {Qt::Key_A, "A"},
        {Qt::Key_Escape, "Escape"},
    };
    return names;
}

const char* Bool(bool b) {
    return b ? "true" : "false";
}

}  // namespace

std::string SourceOf(const Step& step) {
    switch (step.kind) {
        case Step::Key: {
            const auto name = KeyNames().find(step.key);
            return std::string("KeyStep(Qt::Key_") +
                   (name == KeyNames().end() ? "unknown" : name->second) +
                   ModifiersOf(step.modifiers) + ")";
        }
        case Step::Type:
            return "TypeStep(" + Quoted(step.text) + ")";
        case Step::Place:
            return "PlaceStep(" + std::to_string(step.offset) + ", " + Bool(step.after) + ")";
        case Step::Select:
            return "SelectStep(" + std::to_string(step.anchor) + ", " + Bool(step.anchorAfter) +
                   ", " + std::to_string(step.offset) + ", " + Bool(step.after) + ")";
        case Step::Clip:
            return "ClipStep(" + Quoted(step.text) + ")";
    }
    return {};
}

std::string SourceOf(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& step : steps) {
        // Indented and ended by a comma, each step can be pasted into a braced list, which allows
        // the last comma.
        out += "    " + SourceOf(step) + ",\n";
    }
    return out;
}

}  // namespace colmemo::memotest
