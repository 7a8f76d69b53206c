/*
 * Extracts the XML examples from a Markdown document and collects problems with their layout. The
 * helper `fencedBlocks` first splits the text into fenced blocks, each with its opening line
 * number and info string. `extractExamples` then walks these blocks and keeps those tagged xml or
 * xml broken. It attaches the text and console blocks that follow each example directly. Any block
 * that breaks these rules is reported by line number.
 */
#include "MarkdownExamples.h"

#include <sstream>

namespace docs {

namespace {

// `line` is the 1-based line of the opening fence, `info` the trimmed text after its backticks,
// and `closed` stays false if the text ends first.
struct Block {
    int line = 0;
    std::string info;
    std::string body;
    bool closed = false;
};

// The trailing \r is trimmed too, so files with CRLF line endings behave alike; text of blanks
// only gives "".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The fenced blocks (``` at the start of a line) of the text.
std::vector<Block> fencedBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    Block* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        // Only a fence at the very start of a line counts; an indented ``` stays part of the body.
        const bool fence = line.rfind("```", 0) == 0;
        if (open == nullptr) {
            if (fence) {
                blocks.push_back(Block{number, trimmed(line.substr(3)), "", false});
                // The pointer into `blocks` stays valid because nothing is pushed while a block is
                // open.
                open = &blocks.back();
            }
        } else if (fence && trimmed(line) == "```") {
            open->closed = true;
            open = nullptr;
        } else {
            open->body += line + "\n";
        }
    }
    return blocks;
}

}  // namespace

namespace {

// The words of a console block's first line after "$ pelk", when it checks
// example.xml; empty otherwise.
std::vector<std::string> checkCommand(const std::string& body) {
    // Only the first line is read; a body with no newline is taken whole.
    std::istringstream line(body.substr(0, body.find('\n')));
    std::vector<std::string> words;
    for (std::string word; line >> word;) {
        words.push_back(word);
    }
    // At least "$ pelk check example.xml" is needed, and the words from "check" on are returned:
    // "$ pelk check --strict example.xml" gives check, --strict, example.xml.
    if (words.size() < 4 || words[0] != "$" || words[1] != "pelk" || words[2] != "check" ||
        words.back() != "example.xml") {
        return {};
    }
    return std::vector<std::string>(words.begin() + 2, words.end());
}

}  // namespace

MarkdownExamples extractExamples(const std::string& markdown) {
    MarkdownExamples result;
    const std::vector<Block> blocks = fencedBlocks(markdown);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const std::string where = "line " + std::to_string(block.line);
        // An unclosed block swallows the rest of the text, so only the last block can be unclosed.
        if (!block.closed) {
            result.problems.push_back(where + ": the block is not closed");
            continue;
        }
        // Blocks not tagged xml, such as a console block standing alone, are skipped without
        // complaint.
        if (block.info.rfind("xml", 0) != 0) {
            continue;
        }
        MarkdownExample example;
        example.line = block.line;
        example.xml = block.body;
        // A tag like "xml strict" is reported; the example is dropped.
        if (block.info != "xml" && block.info != "xml broken") {
            result.problems.push_back(where + ": unknown example kind '" + block.info + "'");
            continue;
        }
        example.broken = block.info == "xml broken";
        bool hasText = false;
        bool hasConsole = false;
        bool wellFormed = true;
        // The blocks that belong to the example follow it directly.
        while (i + 1 < blocks.size() && blocks[i + 1].closed) {
            const Block& next = blocks[i + 1];
            if (next.info == "text" && example.broken && !hasText) {
                example.expectedOutput = next.body;
                hasText = true;
            } else if (next.info == "console" && !hasConsole) {
                example.checkArguments = checkCommand(next.body);
                if (example.checkArguments.empty()) {
                    result.problems.push_back("line " + std::to_string(next.line) +
                                              ": a console block after an example shows "
                                              "\"$ pelk check ... example.xml\" first");
                    wellFormed = false;
                }
                // The lines after the command are the output the check is expected to print.
                example.checkOutput = next.body.substr(next.body.find('\n') + 1);
                hasConsole = true;
            } else {
                break;
            }
            ++i;
        }
        if (example.broken && !hasText) {
            result.problems.push_back(where +
                                      ": a broken example needs a text block right after it");
            continue;
        }
        // An example whose console block was refused is dropped; its problem has already been
        // recorded.
        if (wellFormed) {
            result.examples.push_back(example);
        }
    }
    return result;
}

}  // namespace docs
