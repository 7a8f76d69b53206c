#include "MarkdownExamples.h"

#include <sstream>

namespace docs {

namespace {

struct Block {
    int line = 0;
    std::string info;
    std::string body;
    bool closed = false;
};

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
        const bool fence = line.rfind("```", 0) == 0;
        if (open == nullptr) {
            if (fence) {
                blocks.push_back(Block{number, trimmed(line.substr(3)), "", false});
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

MarkdownExamples extractExamples(const std::string& markdown) {
    MarkdownExamples result;
    const std::vector<Block> blocks = fencedBlocks(markdown);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const std::string where = "line " + std::to_string(block.line);
        if (!block.closed) {
            result.problems.push_back(where + ": the block is not closed");
            continue;
        }
        if (block.info.rfind("xml", 0) != 0) {
            continue;
        }
        MarkdownExample example;
        example.line = block.line;
        example.xml = block.body;
        if (block.info == "xml broken") {
            example.broken = true;
            if (i + 1 >= blocks.size() || blocks[i + 1].info != "text") {
                result.problems.push_back(where +
                                          ": a broken example needs a text block right after it");
                continue;
            }
            example.expectedOutput = blocks[i + 1].body;
            ++i;
        } else if (block.info != "xml") {
            result.problems.push_back(where + ": unknown example kind '" + block.info + "'");
            continue;
        }
        result.examples.push_back(example);
    }
    return result;
}

}  // namespace docs
