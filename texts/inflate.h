#pragma once
// Raw DEFLATE (RFC 1951) back into its bytes: the catalogue's texts are kept
// compressed in the program, which keeps the page's one file small. Stored,
// fixed and dynamic Huffman blocks; a damaged stream throws std::runtime_error.

#include <cstddef>
#include <string>

namespace velkora {

// The bytes of the stream, or as many as it takes to have `enough` of them (a few more at most).
std::string inflateRaw(const unsigned char* data, std::size_t size, std::size_t enough = static_cast<std::size_t>(-1));

} // namespace velkora
