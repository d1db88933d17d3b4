// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WebPage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "convert/EncodeText.h"

namespace scribolt {
namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kHeadingEnd = "</center></h5><!--title-->";

// The first line of a text, without its line break.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, std::min(text.find('\r'), text.find('\n')));
}

char Capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::string_view kBeforeTitle = "<html><head>\r\n<title>";
constexpr std::string_view kAfterTitle =
    "</title>\r\n"
    "<meta name=\"GENERATOR\" content=\"Quorvel Scribolt\">\r\n"
    "<meta name=\"AUTHOR\" content=\"Quorvel\">\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\"><font face=\"verdana,helvetica\" size=-1>\r\n"
    "<br><br>\r\n"
    "\r\n";

// Writes the head, whose title is the first line of `source` in capitals. The title goes a
// piece at a time, as a first line may be megabytes long; a short one goes in one piece with
// the rest of the head.
void WriteHead(ByteSink& sink, std::string_view source) {
    constexpr std::size_t kTitlePiece = 1 << 16;
    const std::string_view title = FirstLine(source);
    std::size_t at = 0;
    do {
        const std::string_view piece = title.substr(at, kTitlePiece);
        const std::string_view before = at == 0 ? kBeforeTitle : std::string_view("");
        at += piece.size();
        const std::string_view after = at == title.size() ? kAfterTitle : std::string_view("");
        const std::size_t size = before.size() + piece.size() + after.size();
        char* room = std::copy(before.begin(), before.end(), sink.Reserve(size));
        room = std::transform(piece.begin(), piece.end(), room, Capital);
        std::copy(after.begin(), after.end(), room);
        sink.Commit(size);
    } while (at < title.size());
}

std::string Footer() {
    std::string footer(kLineBreak);
    footer.append("</FONT></BODY></HTML>").append(kLineBreak);
    footer.append("<!--Web Format by Quorvel Scribolt: ").append(kMakerAddress).append("-->");
    footer.append(kLineBreak);
    return footer;
}

}  // namespace

std::string PrepareSource(std::string source) {
    if (FirstLine(source).empty()) {
        source.insert(0, "Visit " + std::string(kMakerAddress));
    }
    return source;
}

WebPageWriter::WebPageWriter(ByteSink& sink, std::size_t chunkBytes)
    : sink_(sink), bodySink_(sink_), body_(bodySink_, chunkBytes) {}

WebPageWriter::WebPageWriter(WriteBytes write, std::size_t chunkBytes)
    : ownSink_(std::make_unique<PieceSink>(std::move(write))),
      sink_(*ownSink_),
      bodySink_(sink_),
      body_(bodySink_, chunkBytes) {}

WebPageWriter::~WebPageWriter() = default;

void WebPageWriter::Feed(std::string_view source) {
    if (started_) {
        body_.Feed(source);
    } else if (firstLine_.empty() && FirstLine(source).size() < source.size()) {
        Begin(source);
    } else {
        firstLine_.append(source);
        if (FirstLine(firstLine_).size() < firstLine_.size()) {
            Begin(std::exchange(firstLine_, {}));
        }
    }
}

void WebPageWriter::FeedLast(std::string_view source) {
    if (!started_ && firstLine_.empty()) {
        Begin(source);  // the whole source is here: its first line needs no copy
    } else {
        Feed(source);
    }
    Finish();
}

void WebPageWriter::Finish() {
    if (!started_) {
        Begin(std::exchange(firstLine_, {}));
    }
    body_.Finish();
    if (bodySink_.headingOpen()) {
        sink_.Append(kHeadingEnd);
    }
    sink_.Append(Footer());
}

// The head needs the title, the source's first line; an empty one becomes the "Visit " text.
void WebPageWriter::Begin(std::string_view source) {
    const std::string visit = FirstLine(source).empty() ? PrepareSource({}) : std::string();
    WriteHead(sink_, visit.empty() ? source : visit);
    sink_.Append("<h5><center>");
    started_ = true;
    body_.Feed(visit);
    body_.Feed(source);
}

// Room for the heading's end as well, should the body's first line end in this piece.
char* WebPageWriter::BodySink::Reserve(std::size_t bytes) {
    room_ = page_.Reserve(bytes + (headingOpen_ ? kHeadingEnd.size() : 0));
    return room_;
}

void WebPageWriter::BodySink::Commit(std::size_t bytes) {
    if (headingOpen_) {
        const std::size_t line = FirstLine(std::string_view(room_, bytes)).size();
        if (line < bytes) {
            std::memmove(room_ + line + kHeadingEnd.size(), room_ + line, bytes - line);
            std::memcpy(room_ + line, kHeadingEnd.data(), kHeadingEnd.size());
            bytes += kHeadingEnd.size();
            headingOpen_ = false;
        }
    }
    page_.Commit(bytes);
}

void WriteWebPage(std::string_view preparedSource, const WriteBytes& write,
                  std::size_t chunkBytes) {
    WebPageWriter writer(write, chunkBytes);
    writer.FeedLast(preparedSource);
}

WebPage MakeWebPage(std::string source) {
    WebPage result{PrepareSource(std::move(source)), {}};
    result.page.reserve(result.source.size() + result.source.size() / 4 + 512);
    {
        StringSink sink(result.page);
        WebPageWriter writer(sink);
        writer.FeedLast(result.source);
    }
    return result;
}

}  // namespace scribolt
