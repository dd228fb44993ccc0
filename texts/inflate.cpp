/*
 * Unpacks a compressed stream in one pass, appending every block's bytes to a single string.
 * inflateRaw() reads a block's three header bits and hands the same Reader and output to stored(),
 * fixed() or dynamic(); the last two get a pair of Huffman tables from build() and leave the
 * decoding to codes(). The Reader keeps its position from block to block, so bits must be taken in
 * exactly the stream's order. The output is also the window for back references, which may reach
 * into earlier blocks. Damage that is found throws, so no partial output is returned.
 */
#include "texts/inflate.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace velkora {

namespace {

constexpr int maxBits = 15;

// A canonical Huffman code: how many codes have each length, and the symbols
// in code order; and for the codes of up to `fastBits` bits, the symbol and
// length under the next bits as the stream holds them (first bit lowest).
constexpr int fastBits = 9;
struct Huffman {
    std::array<std::uint16_t, maxBits + 1> count{};
    std::array<std::uint16_t, 288> symbol{};
    // Symbols stay below 288 and so fit the low 10 bits. A filled entry is never 0, since its
    // length is at least 1.
    std::array<std::uint16_t, 1 << fastBits> fast{}; // symbol | length << 10; 0 where a longer code begins
};

// Hands out bits lowest first. buffer_ holds the held_ bits loaded but not yet used, with zeros
// above them; at_ is the next byte to load. The data is borrowed and must outlive the Reader.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    // With n = 0 it loads nothing and returns 0, which codes() relies on for lengths and distances
    // without extra bits.
    unsigned bits(int n)
    {
        unsigned long value = buffer_;
        while (held_ < n) {
            if (at_ >= size_)
                throw std::runtime_error("inflate: the stream ends early");
            value |= static_cast<unsigned long>(data_[at_++]) << held_;
            held_ += 8;
        }
        buffer_ = value >> n;
        held_ -= n;
        return static_cast<unsigned>(value & ((1UL << n) - 1));
    }

    // Decodes one symbol: by the table where the code is short, else a bit at a
    // time from the code's first bit (codes are stored most significant bit first).
    int decode(const Huffman& h)
    {
        while (held_ < fastBits && at_ < size_) {
            buffer_ |= static_cast<unsigned long>(data_[at_++]) << held_;
            held_ += 8;
        }
        if (const std::uint16_t entry = h.fast[buffer_ & ((1UL << fastBits) - 1)]; entry != 0) {
            const int length = entry >> 10;
            // Near the end of the data fewer than 9 bits may be held and zeros pad the index, so a
            // match counts only if all its bits are there. Otherwise the loop below takes over,
            // and bits() throws when the data runs out.
            if (length <= held_) {
                buffer_ >>= length;
                held_ -= length;
                return entry & 0x3FF;
            }
        }
        // first is the lowest code of the current length, index the place of its symbol. With one
        // code of 1 bit, one of 2 and two of 3, the codes are 0, 10, 110 and 111: reading 1, 1, 0
        // takes first through 0, 2, 6 and index through 0, 1, 2, so code 6 gives symbol[2].
        int code = 0, first = 0, index = 0;
        for (int length = 1; length <= maxBits; ++length) {
            code |= static_cast<int>(bits(1));
            const int count = h.count[static_cast<std::size_t>(length)];
            if (code - count < first)
                return h.symbol[static_cast<std::size_t>(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw std::runtime_error("inflate: a code that no table has");
    }

    void stored(std::string& out)
    {
        // To the next byte: the rest of this one is dropped, whole bytes read ahead are given back.
        at_ -= static_cast<std::size_t>(held_ / 8);
        buffer_ = 0;
        held_ = 0;
        if (at_ + 4 > size_)
            throw std::runtime_error("inflate: the stream ends early");
        const unsigned length = data_[at_] | (data_[at_ + 1] << 8);
        const unsigned complement = data_[at_ + 2] | (data_[at_ + 3] << 8);
        at_ += 4;
        if (length != (~complement & 0xFFFFu) || at_ + length > size_)
            throw std::runtime_error("inflate: a damaged stored block");
        out.append(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    unsigned long buffer_ = 0;
    int held_ = 0;
};

// Orders the symbols by code length and, within a length, by number; that order fixes the codes,
// so the lengths are all it needs. No length may exceed maxBits, and 0 marks a symbol without a
// code.
void build(Huffman& h, const std::uint8_t* lengths, int n)
{
    h.count.fill(0);
    for (int s = 0; s < n; ++s)
        ++h.count[lengths[s]];
    h.count[0] = 0;
    std::array<std::uint16_t, maxBits + 1> offsets{};
    for (int length = 1; length < maxBits; ++length)
        offsets[static_cast<std::size_t>(length + 1)] =
            static_cast<std::uint16_t>(offsets[static_cast<std::size_t>(length)] + h.count[static_cast<std::size_t>(length)]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0)
            h.symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    // The short codes in the table, under every continuation of their bits.
    h.fast.fill(0);
    int code = 0, index = 0;
    for (int length = 1; length <= fastBits; ++length) {
        for (int k = 0; k < h.count[static_cast<std::size_t>(length)]; ++k, ++code, ++index) {
            // Codes count up with their first bit highest, but the buffer has the first bit
            // lowest. Code 110 becomes 011, so entries 3, 11, 19 and so on up to 507 get it.
            int reversed = 0;
            for (int bit = 0; bit < length; ++bit)
                reversed |= ((code >> bit) & 1) << (length - 1 - bit);
            const auto entry = static_cast<std::uint16_t>(h.symbol[static_cast<std::size_t>(index)] | (length << 10));
            for (int fill = reversed; fill < (1 << fastBits); fill += 1 << length)
                h.fast[static_cast<std::size_t>(fill)] = entry;
        }
        code <<= 1;
    }
}

// Symbol 266 gives l = 9: base 13 and one extra bit, so a length of 13 or 14.
constexpr std::array<std::uint16_t, 29> lengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A match is copied whole, so the output may pass `enough` by up to 257 bytes. Stopping there
// leaves the reader inside the block, which works because inflateRaw() then stops too.
void codes(Reader& in, std::string& out, const Huffman& lengths, const Huffman& distances, std::size_t enough)
{
    while (out.size() < enough) {
        const int symbol = in.decode(lengths);
        if (symbol < 256) {
            out += static_cast<char>(symbol);
            continue;
        }
        if (symbol == 256)
            return;
        const int l = symbol - 257;
        if (l >= 29)
            throw std::runtime_error("inflate: a length beyond the table");
        const std::size_t length = lengthBase[static_cast<std::size_t>(l)] + in.bits(lengthExtra[static_cast<std::size_t>(l)]);
        const int d = in.decode(distances);
        if (d >= 30)
            throw std::runtime_error("inflate: a distance beyond the table");
        const std::size_t distance =
            distanceBase[static_cast<std::size_t>(d)] + in.bits(distanceExtra[static_cast<std::size_t>(d)]);
        if (distance > out.size())
            throw std::runtime_error("inflate: a distance before the start");
        const std::size_t from = out.size() - distance;
        // The copy must go byte by byte: distance 1 and length 5 repeat the last byte five times,
        // later steps reading what earlier ones wrote.
        for (std::size_t k = 0; k < length; ++k)
            out += out[from + k]; // may overlap what it writes
    }
}

void fixed(Reader& in, std::string& out, std::size_t enough)
{
    static const auto tables = [] {
        std::array<std::uint8_t, 288 + 30> lengths{};
        for (int s = 0; s < 144; ++s)
            lengths[static_cast<std::size_t>(s)] = 8;
        for (int s = 144; s < 256; ++s)
            lengths[static_cast<std::size_t>(s)] = 9;
        for (int s = 256; s < 280; ++s)
            lengths[static_cast<std::size_t>(s)] = 7;
        // codes() refuses symbols 286 and 287, yet they need lengths here: without them the 9-bit
        // codes would start at 396 instead of 400.
        for (int s = 280; s < 288; ++s)
            lengths[static_cast<std::size_t>(s)] = 8;
        for (int s = 0; s < 30; ++s)
            lengths[static_cast<std::size_t>(288 + s)] = 5;
        std::pair<Huffman, Huffman> h;
        build(h.first, lengths.data(), 288);
        build(h.second, lengths.data() + 288, 30);
        return h;
    }();
    codes(in, out, tables.first, tables.second, enough);
}

void dynamic(Reader& in, std::string& out, std::size_t enough)
{
    const int literals = static_cast<int>(in.bits(5)) + 257;
    const int distances = static_cast<int>(in.bits(5)) + 1;
    const int lengthCodes = static_cast<int>(in.bits(4)) + 4;
    if (literals > 286 || distances > 30)
        throw std::runtime_error("inflate: too many codes");
    static constexpr std::array<std::uint8_t, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::array<std::uint8_t, 320> lengths{};
    for (int k = 0; k < lengthCodes; ++k)
        lengths[order[static_cast<std::size_t>(k)]] = static_cast<std::uint8_t>(in.bits(3));
    Huffman lengthCode;
    build(lengthCode, lengths.data(), 19);
    lengths.fill(0);
    // Literal and distance lengths form one run, so a repeat may cross from the first into the
    // second; they are split only when the tables are built.
    for (int k = 0; k < literals + distances;) {
        int symbol = in.decode(lengthCode);
        if (symbol < 16) {
            lengths[static_cast<std::size_t>(k++)] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros, and 18 writes 11
        // to 138.
        std::uint8_t repeated = 0;
        int times = 0;
        if (symbol == 16) {
            if (k == 0)
                throw std::runtime_error("inflate: a repeat with nothing before it");
            repeated = lengths[static_cast<std::size_t>(k - 1)];
            times = 3 + static_cast<int>(in.bits(2));
        } else if (symbol == 17) {
            times = 3 + static_cast<int>(in.bits(3));
        } else {
            times = 11 + static_cast<int>(in.bits(7));
        }
        if (k + times > literals + distances)
            throw std::runtime_error("inflate: too many lengths");
        while (times-- > 0)
            lengths[static_cast<std::size_t>(k++)] = repeated;
    }
    if (lengths[256] == 0)
        throw std::runtime_error("inflate: no end of block");
    Huffman lengthTable, distanceTable;
    build(lengthTable, lengths.data(), literals);
    build(distanceTable, lengths.data() + literals, distances);
    codes(in, out, lengthTable, distanceTable, enough);
}

} // namespace

std::string inflateRaw(const unsigned char* data, std::size_t size, std::size_t enough)
{
    Reader in(data, size);
    std::string out;
    bool last = false;
    while (!last && out.size() < enough) {
        last = in.bits(1) == 1;
        switch (in.bits(2)) {
        case 0: in.stored(out); break;
        case 1: fixed(in, out, enough); break;
        case 2: dynamic(in, out, enough); break;
        default: throw std::runtime_error("inflate: a block of no known type");
        }
    }
    return out;
}

} // namespace velkora
