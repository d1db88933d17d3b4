// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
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
    // Writes straight into `sink`, which must outlive the writer.
    explicit WebPageWriter(ByteSink& sink, std::size_t chunkBytes = 1 << 16);
    // Hands the page to `write` in pieces.
    explicit WebPageWriter(WriteBytes write, std::size_t chunkBytes = 1 << 16);
    ~WebPageWriter();
    WebPageWriter(const WebPageWriter&) = delete;
    WebPageWriter& operator=(const WebPageWriter&) = delete;

    void Feed(std::string_view source);
    // Writes the rest of the page; the source has ended.
    void Finish();
    // Feeds the source's last piece, then finishes.
    void FeedLast(std::string_view source);

private:
    // Passes the body on to the page's sink and closes the heading where the body's first line
    // ends, which may lie in any piece.
    class BodySink final : public ByteSink {
    public:
        explicit BodySink(ByteSink& page) : page_(page) {}
        char* Reserve(std::size_t bytes) override;
        void Commit(std::size_t bytes) override;
        bool headingOpen() const { return headingOpen_; }

    private:
        ByteSink& page_;
        char* room_ = nullptr;
        bool headingOpen_ = true;
    };

    void Begin(std::string_view source);

    std::unique_ptr<PieceSink> ownSink_;
    ByteSink& sink_;
    BodySink bodySink_;
    BodyEncoder body_;
    std::string firstLine_;  // the source so far, while its first line has not ended
    bool started_ = false;
};

}  // namespace scribolt
