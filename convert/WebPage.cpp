#include "convert/WebPage.h"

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

std::string Title(std::string_view source) {
    std::string title(FirstLine(source));
    for (char& c : title) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return title;
}

std::string Head(std::string_view source) {
    const std::string titleLine = "<title>" + Title(source) + "</title>";
    std::string head;
    for (std::string_view line : {
             std::string_view("<html><head>"),
             std::string_view(titleLine),
             std::string_view(R"(<meta name="GENERATOR" content="Quorvel Scribolt">)"),
             std::string_view(R"(<meta name="AUTHOR" content="Quorvel">)"),
             std::string_view("</head>"),
             std::string_view(R"(<body bgcolor="#ffffff"><font face="verdana,helvetica" size=-1>)"),
             std::string_view("<br><br>"),
             std::string_view(),
         }) {
        head.append(line).append(kLineBreak);
    }
    return head;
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

WebPageWriter::WebPageWriter(WriteBytes write, std::size_t chunkBytes)
    : write_(std::move(write)),
      body_([this](std::string_view piece) { WriteBody(piece); }, chunkBytes) {}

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

void WebPageWriter::Finish() {
    if (!started_) {
        Begin(std::exchange(firstLine_, {}));
    }
    body_.Finish();
    if (headingOpen_) {
        write_(kHeadingEnd);
    }
    write_(Footer());
}

// The head needs the title, the source's first line; an empty one becomes the "Visit " text.
void WebPageWriter::Begin(std::string_view source) {
    const std::string visit = FirstLine(source).empty() ? PrepareSource({}) : std::string();
    write_(Head(visit.empty() ? source : visit));
    write_("<h5><center>");
    started_ = true;
    body_.Feed(visit);
    body_.Feed(source);
}

// The heading closes where the body's first line ends, which may lie in any piece.
void WebPageWriter::WriteBody(std::string_view piece) {
    if (headingOpen_) {
        const std::string_view line = FirstLine(piece);
        if (line.size() < piece.size()) {
            write_(line);
            write_(kHeadingEnd);
            piece.remove_prefix(line.size());
            headingOpen_ = false;
        }
    }
    write_(piece);
}

void WriteWebPage(std::string_view preparedSource, const WriteBytes& write,
                  std::size_t chunkBytes) {
    WebPageWriter writer(write, chunkBytes);
    writer.Feed(preparedSource);
    writer.Finish();
}

WebPage MakeWebPage(std::string source) {
    WebPage result{PrepareSource(std::move(source)), {}};
    result.page.reserve(result.source.size() + result.source.size() / 4 + 512);
    WriteWebPage(result.source, [&](std::string_view bytes) { result.page.append(bytes); });
    return result;
}

}  // namespace scribolt
