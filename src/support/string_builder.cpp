/*
 * Keeps text in a std::string whose size is the allocation and whose first used_ chars are the
 * text, so the buffer grows and shrinks in whole multiples of chunk_ while Length() is kept apart.
 * Every write calls reserveFor before copying. Append, Insert and TheString first copy an argument
 * that could lie inside the buffer, because reserveFor may reallocate it. Find reports 1-based
 * positions, while Insert and Remove take 0-based ones; Clear and HeapMinimize give memory back.
 */
#include "support/string_builder.h"

#include "support/text_fold.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

// Example with chunk_ 8192: a capacity of 8192 and needed 8193 give wanted max(8193, 12288) =
// 12288, which rounds up to 2 chunks, 16384.
void cStringBuilder::reserveFor(std::size_t needed) {
    if (needed <= buffer_.size()) return;
    // Whole chunks, and at least half the current allocation more, so that a
    // long run of appends copies each char a bounded number of times.
    const std::size_t wanted = std::max(needed, buffer_.size() + buffer_.size() / 2);
    const std::size_t chunks = (wanted + chunk_ - 1) / chunk_;
    buffer_.resize(chunks * chunk_);
}

void cStringBuilder::Append(std::string_view s) {
    if (s.empty()) return;
    // s may point into our own buffer: copy it before growing.
    if (s.data() >= buffer_.data() && s.data() < buffer_.data() + buffer_.size()) {
        // The temporary lies outside the buffer, so the recursive call takes the normal path;
        // testing against the whole allocation, not just used_, also catches views into the
        // padding.
        Append(std::string(s));
        return;
    }
    reserveFor(used_ + s.size());
    std::memcpy(buffer_.data() + used_, s.data(), s.size());
    used_ += s.size();
}

void cStringBuilder::AppendNL(std::string_view s) {
    Append(s);
    Append("\r\n");
}

void cStringBuilder::Insert(std::size_t i_index, std::string_view s) {
    if (i_index > used_) throw SubscriptOutOfRange();
    if (s.empty()) return;
    const std::string copy(s);   // s may point into our own buffer
    reserveFor(used_ + copy.size());
    // The tail is shifted only after reserveFor, since growing may move the buffer, and memmove
    // allows the overlap; "abc" with "X" at 1 moves "bc" to 2..3 and gives "aXbc".
    std::memmove(buffer_.data() + i_index + copy.size(), buffer_.data() + i_index, used_ - i_index);
    std::memcpy(buffer_.data() + i_index, copy.data(), copy.size());
    used_ += copy.size();
}

void cStringBuilder::Remove(std::size_t i_index, std::size_t l_len) {
    if (i_index > used_) throw SubscriptOutOfRange();
    // Written as a subtraction so that i_index + l_len cannot overflow; l_len 0 passes and changes
    // nothing.
    if (l_len > used_ - i_index) return;
    std::memmove(buffer_.data() + i_index, buffer_.data() + i_index + l_len, used_ - i_index - l_len);
    used_ -= l_len;
}

std::size_t cStringBuilder::Find(std::string_view s_to_find, long l_start_index, CompareMode compare) const {
    // Example: in "abcabc", "c" from 4 gives from 3, and the match at 0-based 5 is returned as 6;
    // in Text mode folding keeps byte positions, so the result also indexes the original text.
    const std::size_t from = l_start_index < 1 ? 0 : static_cast<std::size_t>(l_start_index - 1);
    if (from >= used_) return 0;
    std::size_t found;
    if (compare == CompareMode::Text)
        found = foldCase(view()).find(foldCase(s_to_find), from);
    else
        found = view().find(s_to_find, from);
    return found == std::string_view::npos ? 0 : found + 1;
}

void cStringBuilder::TheString(std::string_view s) {
    if (s.empty()) {
        Clear();
        return;
    }
    const std::string copy(s);
    used_ = 0;
    reserveFor(copy.size());
    std::memcpy(buffer_.data(), copy.data(), copy.size());
    used_ = copy.size();
}

void cStringBuilder::Clear() {
    used_ = 0;
    // Swapping with an empty string frees the allocation, which clearing alone would keep.
    std::string().swap(buffer_);
}

void cStringBuilder::HeapMinimize() {
    const std::size_t unused = buffer_.size() - used_;
    if (unused <= chunk_) return;
    // Example with chunk_ 8192, 16384 allocated and 100 used: unused is 16284, surplusChunks is
    // 16283 / 8192 = 1, leaving 8192 allocated and 8092 unused.
    const std::size_t surplusChunks = (unused - 1) / chunk_;   // leaves 1..chunk_ unused
    buffer_.resize(buffer_.size() - surplusChunks * chunk_);
    buffer_.shrink_to_fit();
}

} // namespace tessaro
