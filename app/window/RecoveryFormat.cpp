// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RecoveryFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "convert/AtomicFile.h"

namespace scribolt {
namespace {

constexpr std::string_view kHeading = "Scribolt recovery copy 1\n";
// A copy of parts beside a base: an older program refuses it rather than misread it.
constexpr std::string_view kPartsHeading = "Scribolt recovery copy 2\n";
constexpr std::string_view kEnd = "end\n";

// Writes `before`, then a field: its name, its size in bytes, and the bytes of its pieces on a
// line.
void WriteField(AtomicFileWriter& writer, std::string before, std::string_view name,
                const QByteArrayList& pieces) {
    qsizetype size = 0;
    for (const QByteArray& piece : pieces) {
        size += piece.size();
    }
    before.append(name).append(" ").append(std::to_string(size)).append("\n");
    writer.Write(before);
    for (const QByteArray& piece : pieces) {
        writer.Write(std::string_view(piece.data(), std::size_t(piece.size())));
    }
    writer.Write("\n");
}

// A pane's text as parts: "NAME-parts COUNT", then each part, "made START LENGTH" for a stretch
// of the text made of the base, or a field "text" of its own.
void WriteParts(AtomicFileWriter& writer, std::string_view name, const TextParts& parts) {
    writer.Write(std::string(name).append("-parts ").append(std::to_string(parts.size())) + "\n");
    for (const TextPart& part : parts) {
        if (part.madeStart >= 0) {
            writer.Write("made " + std::to_string(part.madeStart) + " " +
                         std::to_string(part.madeLength) + "\n");
        } else {
            WriteField(writer, {}, "text", {part.text});
        }
    }
}

// "NAME encoding mark lineEnd" of a format, without the line's end.
std::string FormatLine(std::string_view name, const TextFormat& format) {
    return std::string(name)
        .append(std::to_string(int(format.encoding)))
        .append(format.byteOrderMark ? " 1 " : " 0 ")
        .append(std::to_string(int(format.lineEnd)));
}

// Reads the heading and the fields of a copy, in the order they are written. A copy that ends
// early (Cut) is told from one that holds something else: what it holds up to there is read.
class CopyReader {
public:
    explicit CopyReader(std::string_view bytes) : rest_(bytes) {}

    bool Expect(std::string_view text) {
        if (!rest_.starts_with(text)) {
            cut_ = cut_ || text.starts_with(rest_);
            return false;
        }
        rest_.remove_prefix(text.size());
        return true;
    }
    std::optional<long long> Number(char end) {
        long long value = 0;
        const auto [stop, error] =
            std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (stop == rest_.data() + rest_.size()) {
            cut_ = true;
            return std::nullopt;
        }
        if (error != std::errc() || *stop != end) {
            return std::nullopt;
        }
        rest_.remove_prefix(std::size_t(stop - rest_.data()) + 1);
        return value;
    }
    // A field's bytes; of a field cut short, those that are there.
    std::optional<std::string_view> Field(std::string_view name) {
        const std::optional<long long> size =
            Expect(name) && Expect(" ") ? Number('\n') : std::nullopt;
        if (!size || *size < 0) {
            return std::nullopt;
        }
        const std::string_view bytes = rest_.substr(0, std::size_t(*size));
        rest_.remove_prefix(bytes.size());
        return Expect("\n") || cut_ ? std::optional(bytes) : std::nullopt;
    }
    // Whether the bytes ended before the copy did.
    bool Cut() const { return cut_; }

private:
    std::string_view rest_;
    bool cut_ = false;
};

// The numbers of a format line after its name, up to the line's end or the next number.
std::optional<TextFormat> ReadFormat(CopyReader& reader, char end) {
    const auto encoding = reader.Number(' ');
    const auto mark = reader.Number(' ');
    const auto lineEnd = reader.Number(end);
    if (!encoding || !mark || !lineEnd || *encoding < 0 || *encoding > 3 || *mark < 0 ||
        *mark > 1 || *lineEnd < 0 || *lineEnd > 2) {
        return std::nullopt;
    }
    return TextFormat{TextEncoding(*encoding), *mark == 1, LineEnd(*lineEnd)};
}

// "base CHECKSUM SIZE SOURCELENGTH PAGELENGTH" of a copy of parts.
std::optional<PageBase> ReadBase(CopyReader& reader) {
    const auto checksum = reader.Expect("base ") ? reader.Number(' ') : std::nullopt;
    const auto size = checksum ? reader.Number(' ') : std::nullopt;
    const auto source = size ? reader.Number(' ') : std::nullopt;
    const auto page = source ? reader.Number('\n') : std::nullopt;
    if (!page || *size < 0 || *source < 0 || *page < 0) {
        return std::nullopt;
    }
    return PageBase{std::uint64_t(*checksum), *size, qsizetype(*source), qsizetype(*page)};
}

// The parts of a pane's text; of parts cut short, those that are there whole.
std::optional<TextParts> ReadParts(CopyReader& reader, std::string_view name) {
    const auto count =
        reader.Expect(name) && reader.Expect("-parts ") ? reader.Number('\n') : std::nullopt;
    if (!count || *count < 0) {
        return std::nullopt;
    }
    TextParts parts;
    for (long long i = 0; i < *count && !reader.Cut(); ++i) {
        if (reader.Expect("made ")) {
            const auto start = reader.Number(' ');
            const auto length = start ? reader.Number('\n') : std::nullopt;
            if (!length || *start < 0 || *length < 0) {
                return reader.Cut() ? std::optional(parts) : std::nullopt;
            }
            parts.push_back({qsizetype(*start), qsizetype(*length), {}});
            continue;
        }
        const std::optional<std::string_view> text = reader.Field("text");
        if (!text) {
            return reader.Cut() ? std::optional(parts) : std::nullopt;
        }
        if (!reader.Cut()) {
            parts.push_back({-1, 0, QByteArray(text->data(), qsizetype(text->size()))});
        }
    }
    return parts;
}

// The UTF-8 text of `bytes`; a character cut in two at their end is left out.
QString TextOf(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // inside a character: its first byte is further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        bytes.remove_suffix(length > back ? back : 0);
        break;
    }
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The page kept for Undo: "undo FORMAT MODIFIED EDITED", its file and its text.
std::optional<RecoveredUndoPage> ReadUndoPage(CopyReader& reader) {
    const std::optional<TextFormat> format = ReadFormat(reader, ' ');
    const auto modified = format ? reader.Number(' ') : std::nullopt;
    const auto edited = modified ? reader.Number('\n') : std::nullopt;
    const auto file = edited ? reader.Field("undo-file") : std::nullopt;
    if (!file || reader.Cut()) {
        return std::nullopt;
    }
    const auto text = reader.Field("undo-page");
    return RecoveredUndoPage{TextOf(text.value_or("")), TextOf(*file), *format, *modified == 1,
                             *edited == 1};
}

// The panes' texts: whole, or as parts beside a base. False when cut short before them.
bool ReadTexts(CopyReader& reader, StoredCopy& copy) {
    if (!copy.base) {
        const std::optional<std::string_view> source = reader.Field("source");
        const std::optional<std::string_view> result = source ? reader.Field("page") : std::nullopt;
        copy.page.source = TextOf(source.value_or(""));
        copy.page.page = TextOf(result.value_or(""));
        return result.has_value();
    }
    std::optional<TextParts> source = ReadParts(reader, "source");
    std::optional<TextParts> result =
        source && !reader.Cut() ? ReadParts(reader, "page") : std::nullopt;
    copy.sourceParts = std::move(source).value_or(TextParts());
    copy.pageParts = std::move(result).value_or(TextParts());
    return result.has_value();
}

}  // namespace

std::optional<StoredCopy> ParseRecoveryCopy(std::string_view bytes, bool texts) {
    CopyReader reader(bytes);
    StoredCopy copy;
    const bool parts = reader.Expect(kPartsHeading);
    const std::optional<TextFormat> format =
        (parts || reader.Expect(kHeading)) && reader.Expect("format ") ? ReadFormat(reader, '\n')
                                                                       : std::nullopt;
    const std::optional<std::string_view> file = format ? reader.Field("file") : std::nullopt;
    if (!file || reader.Cut()) {
        return std::nullopt;
    }
    copy.page.format = *format;
    copy.page.pageFile = TextOf(*file);
    if (!texts) {
        return copy;
    }
    copy.base = parts ? ReadBase(reader) : std::nullopt;
    const bool read = (!parts || copy.base) && ReadTexts(reader, copy);
    if (read && reader.Expect("undo ")) {
        copy.page.undo = ReadUndoPage(reader);
    }
    if (read && !reader.Cut() && reader.Expect(kEnd)) {
        return copy;
    }
    copy.page.truncated = true;
    return reader.Cut() ? std::optional(copy) : std::nullopt;
}

void WriteRecoveryCopy(const std::string& path, const RecoverySnapshot& snapshot,
                       const PageBase* base) {
    // The new content goes to a file of its own that takes the copy's name only when complete.
    SaveOptions options = SaveOptions::NeverBlocking();
    options.newFileMode = 0600;
    AtomicFileWriter writer(path, options);
    const RecoveredPage& described = snapshot.described;
    const bool parts = snapshot.madeOf && base;
    WriteField(writer,
               std::string(parts ? kPartsHeading : kHeading) +
                   FormatLine("format ", described.format) + "\n",
               "file", {described.pageFile.toUtf8()});
    if (parts) {
        writer.Write("base " + std::to_string(base->checksum) + " " + std::to_string(base->size) +
                     " " + std::to_string(base->sourceLength) + " " +
                     std::to_string(base->pageLength) + "\n");
        WriteParts(writer, "source", snapshot.sourceParts);
        WriteParts(writer, "page", snapshot.pageParts);
    } else {
        WriteField(writer, {}, "source", snapshot.source);
        WriteField(writer, {}, "page", snapshot.page);
    }
    if (const std::optional<RecoveredUndoPage>& undo = described.undo) {
        const std::string marks =
            std::string(undo->modified ? " 1" : " 0") + (undo->edited ? " 1\n" : " 0\n");
        WriteField(writer, FormatLine("undo ", undo->format) + marks, "undo-file",
                   {undo->pageFile.toUtf8()});
        WriteField(writer, {}, "undo-page", snapshot.undoPage);
    }
    writer.Write(kEnd);
    writer.Commit();
}

}  // namespace scribolt
