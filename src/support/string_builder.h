#pragma once
// A growable text buffer: appending many pieces costs time linear in the
// total length. Lengths and positions count the chars (bytes) of the text.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro {

// Thrown by cStringBuilder::Insert/InsertByVal/Remove for a position beyond the text
// (the platform's error 9, "Subscript out of range").
class SubscriptOutOfRange : public std::out_of_range {
public:
    SubscriptOutOfRange() : std::out_of_range("Subscript out of range") {}
    static constexpr int kErrorNumber = 9;
};

enum class CompareMode { Binary, Text };   // Text: without regard to case

class cStringBuilder {
public:
    static constexpr std::size_t kDefaultChunkSize = 8192;

    void Append(std::string_view s);                 // appends s, growing by whole chunks
    void AppendByVal(std::string s) { Append(s); }
    void AppendNL(std::string_view s);               // appends s, then CR LF
    // Inserts s before the char at 0-based i_index; i_index > Length() throws SubscriptOutOfRange.
    void Insert(std::size_t i_index, std::string_view s);
    void InsertByVal(std::size_t i_index, std::string s) { Insert(i_index, s); }
    // Removes l_len chars from 0-based i_index; i_index > Length() throws SubscriptOutOfRange;
    // a range running past the end removes nothing.
    void Remove(std::size_t i_index, std::size_t l_len);
    // 1-based position of s_to_find in the text, searching from 1-based l_start_index
    // (below 1: from the start); 0 when not found.
    std::size_t Find(std::string_view s_to_find, long l_start_index = 1,
                     CompareMode compare = CompareMode::Binary) const;

    std::string toString() const { return std::string(buffer_.data(), used_); }
    std::string_view view() const { return std::string_view(buffer_.data(), used_); }   // valid until the next change
    void TheString(std::string_view s);              // replaces the text; "" releases the buffer
    void Clear();                                    // empties the text and releases the buffer
    void HeapMinimize();                             // keeps at most one chunk of unused allocation

    std::size_t Length() const { return used_; }
    std::size_t Capacity() const { return buffer_.size(); }
    std::size_t ChunkSize() const { return chunk_; }
    void ChunkSize(std::size_t chars) { chunk_ = chars < 1 ? 1 : chars; }   // at least 1

private:
    void reserveFor(std::size_t needed);

    std::string buffer_;   // allocated chars; those past used_ are padding
    std::size_t used_ = 0;
    std::size_t chunk_ = kDefaultChunkSize;
};

} // namespace tessaro
