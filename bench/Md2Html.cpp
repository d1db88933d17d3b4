// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal md2html for the convert benchmark: renders a Markdown file to an HTML file with
// md4c, reading the input whole and writing through a buffered stream, as md4c's own md2html
// does. Built only when md4c's development files are installed.

#include <md4c-html.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void WriteOut(const MD_CHAR* text, MD_SIZE size, void* file) {
    std::fwrite(text, 1, size, static_cast<std::FILE*>(file));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: md2html INPUT OUTPUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!in || out == nullptr) {
        std::perror("md2html");
        return 1;
    }
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    const int failed = md_html(input.data(), static_cast<MD_SIZE>(input.size()), WriteOut, out,
                               MD_DIALECT_COMMONMARK, 0);
    return std::fclose(out) != 0 || failed != 0 ? 1 : 0;
}
