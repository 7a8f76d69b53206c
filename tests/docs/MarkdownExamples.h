#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace docs {

// One example file of the format reference: a fenced block whose info string
// is `xml` (loads without a message) or `xml broken` (prints exactly the lines
// of the `text` block that follows it, the file being called example.xml).
// Either may be followed by a `console` block, before or after the `text`
// block, that shows pelk checking it: a first line "$ pelk check ...
// example.xml", then exactly what the command prints.
struct MarkdownExample {
    int line = 0;  // of the opening fence, counted from 1
    std::string xml;
    bool broken = false;
    std::string expectedOutput;               // broken examples only
    std::vector<std::string> checkArguments;  // after "pelk"; empty without a console block
    std::string checkOutput;
};

// How a failing test names the example.
inline void PrintTo(const MarkdownExample& example, std::ostream* out) {
    *out << "the example at line " << example.line;
}

// The examples of a Markdown text, in document order. Blocks that are not
// examples are skipped; a malformed example (an unknown `xml ...` info string,
// a broken example without its text block, a console block that does not run
// pelk check on example.xml, an unclosed fence) is reported in `problems`
// instead.
struct MarkdownExamples {
    std::vector<MarkdownExample> examples;
    std::vector<std::string> problems;
};
MarkdownExamples extractExamples(const std::string& markdown);

}  // namespace docs
