/*
 * Suggests which candidate a misspelt word meant. The lowercased word is compared with each
 * lowercased candidate by optimal string alignment distance. The closest candidate within an
 * allowance set by the candidate's length is kept. Nothing is suggested when the word already
 * equals a candidate exactly.
 */
#include "pelk/xml/NearestWord.h"

#include <algorithm>
#include <cctype>

namespace pelk {

namespace {

std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Edits (insertion, deletion, substitution, swap of neighbours) that turn a
// into b: the optimal string alignment distance.
size_t editDistance(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    const size_t m = b.size();
    // The full (n + 1) by (m + 1) table is built. The word's length is capped by kLongest, but a
    // candidate's length is not.
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1, 0));
    for (size_t i = 0; i <= n; ++i) {
        d[i][0] = i;
    }
    for (size_t j = 0; j <= m; ++j) {
        d[0][j] = j;
    }
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs one edit: "form" to "from" is distance 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

size_t allowedEdits(const std::string& candidate) {
    // The allowance depends on the candidate: "id" allows 0 edits, "mass" 1 and "radius" 2.
    if (candidate.size() <= 2) {
        return 0;
    }
    return candidate.size() <= 5 ? 1 : 2;
}

}  // namespace

std::string nearestWord(const std::string& word, const std::vector<std::string>& candidates) {
    // Longer than any word of the format: not worth comparing.
    constexpr size_t kLongest = 64;
    if (word.empty() || word.size() > kLongest) {
        return std::string();
    }
    const std::string low = lowered(word);
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        // This comparison keeps case, so "Mass" against "mass" goes on to distance 0 and is
        // suggested as a case hint.
        if (candidate == word) {
            return std::string();
        }
        const size_t distance = editDistance(low, lowered(candidate));
        // A distance equal to the word's length would replace all of it. A one-letter word at
        // distance 1 is therefore never matched.
        if (distance > allowedEdits(candidate) || distance >= word.size()) {
            continue;
        }
        // The strict comparison keeps the first of equally close candidates.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace pelk
