#pragma once

#include <string>
#include <vector>

namespace pelk {

// The candidate that `word` most likely misspells, for "did you mean"
// hints: the same word in other letter case, or one within a few letters
// added, dropped, changed or swapped (one for words of up to five letters,
// two for longer ones; none for one or two letters). Empty when no
// candidate is that close; the first of equally close ones otherwise.
std::string nearestWord(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace pelk
