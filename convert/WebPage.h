#pragma once

#include <string>
#include <string_view>

#include "convert/EncodeText.h"

namespace scribolt {

// The maker's web address, used in the "Visit " text, in every page's comment line and by the
// window's address label and link command.
inline constexpr std::string_view kMakerAddress = "www.quorvel.example";

struct WebPage {
    std::string source;  // the source text, with an empty first line replaced by the "Visit " text
    std::string page;    // the whole page, CR LF after every line
};

// When the first line of the source is empty, it becomes "Visit " and the maker's address.
std::string PrepareSource(std::string source);

// Builds the page of a source text: the head (title from the first line in capitals), the
// encoded body with its first line as a centred heading, the footer and the comment line.
WebPage MakeWebPage(std::string source);

// Writes the page of an already prepared source in pieces, holding no more than about
// `chunkBytes` of output at a time.
void WriteWebPage(std::string_view preparedSource, const WriteBytes& write,
                  std::size_t chunkBytes = 1 << 16);

// Writes the page of a source text that arrives in pieces, as MakeWebPage builds it whole (an
// empty first line gets the "Visit " text). Holds back only the first line, until it ends.
class WebPageWriter {
public:
    explicit WebPageWriter(WriteBytes write, std::size_t chunkBytes = 1 << 16);

    void Feed(std::string_view source);
    // Writes the rest of the page; the source has ended.
    void Finish();

private:
    void Begin(std::string_view source);
    void WriteBody(std::string_view piece);

    WriteBytes write_;
    BodyEncoder body_;
    std::string firstLine_;  // the source so far, while its first line has not ended
    bool started_ = false;
    bool headingOpen_ = true;
};

}  // namespace scribolt
