// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "convert/WriteBytes.h"

namespace scribolt {

// Where a producer writes its bytes in place: it asks for room, writes into it, and keeps what
// it wrote. Encoding straight into the destination spares a copy of every byte.
class ByteSink {
public:
    // Room for at least `bytes` more bytes; valid until the next call of Reserve or Commit.
    virtual char* Reserve(std::size_t bytes) = 0;
    // Keeps the first `bytes` bytes written into the room last reserved.
    virtual void Commit(std::size_t bytes) = 0;

    void Append(std::string_view bytes) {
        std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
        Commit(bytes.size());
    }

protected:
    ~ByteSink() = default;
};

// Appends to a string. While the sink lives the string may hold spare room past what was
// committed; the sink trims it when it is destroyed.
class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& target) : target_(target), size_(target.size()) {}
    ~StringSink() { target_.resize(size_); }
    StringSink(const StringSink&) = delete;
    StringSink& operator=(const StringSink&) = delete;

    char* Reserve(std::size_t bytes) override {
        if (target_.size() < size_ + bytes) {
            target_.resize(size_ + bytes);
        }
        return target_.data() + size_;
    }
    void Commit(std::size_t bytes) override { size_ += bytes; }

private:
    std::string& target_;
    std::size_t size_;
};

// Hands each committed piece to a WriteBytes, from a buffer of its own.
class PieceSink final : public ByteSink {
public:
    explicit PieceSink(WriteBytes write) : write_(std::move(write)) {}

    char* Reserve(std::size_t bytes) override {
        if (capacity_ < bytes) {
            buffer_.reset(new char[bytes]);
            capacity_ = bytes;
        }
        return buffer_.get();
    }
    void Commit(std::size_t bytes) override {
        if (bytes > 0) {
            write_(std::string_view(buffer_.get(), bytes));
        }
    }

private:
    WriteBytes write_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
};

}  // namespace scribolt
