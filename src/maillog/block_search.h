// BlockSearch: tells whether a line holds a rare text, such as "Modem statistics:" or
// "Requesting", by searching the reader's whole block once and comparing each line's place
// with the next match, instead of searching every line on its own.
#ifndef FRQTALLY_MAILLOG_BLOCK_SEARCH_H_
#define FRQTALLY_MAILLOG_BLOCK_SEARCH_H_

#include <cstdint>
#include <string_view>

#include "platform/text_reader.h"

namespace frq {

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the processor has AVX2, for the searches over the block that use it where it is.
bool HasAvx2();
#endif

class BlockSearch {
 public:
  explicit BlockSearch(std::string_view needle) : needle_(needle) {}

  // Whether `line`, the line most recently read from `reader`, holds the text. Lines must be
  // asked about in the order they are read.
  bool In(const TextReader& reader, std::string_view line);

  // The first place of the text at or after `from`, a place in the reader's block, or null when
  // the rest of the block holds none. Places must be asked about in the order they are read.
  const char* NextFrom(const TextReader& reader, const char* from);

 private:
  std::string_view needle_;
  uint64_t generation_ = UINT64_MAX;  // the block the next match was searched in
  const char* next_ = nullptr;        // the next match at or after the searched point, or null
  const char* searched_from_ = nullptr;
};

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_BLOCK_SEARCH_H_
