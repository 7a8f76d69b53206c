/*
 * Tests that broken, oversized, deeply nested, truncated, damaged and random blueprint files are
 * either refused or loaded, with nothing printed but the layer's own error and warning lines. Each
 * test writes its text to a scratch directory through loadText. It compares the printed output
 * with the message helpers below, then checks what the manager stored under the blueprint's name
 * using stored. One test runs the nesting-depth walk against the depth of the tree the XML reader
 * really builds, over many random documents.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/xml/XmlNesting.h"

namespace {

using bptest::captured;
using bptest::loadText;
using bptest::manager;
using bptest::ScratchDir;

// Directory holding yard.xml, which the truncation and damage tests cut and alter.
const std::string kData = BLUEPRINT_TEST_DATA;

// Each of these helpers builds the exact line loadFile prints for one kind of refusal, newline
// included, so that outputs can be compared with ==.
std::string loadError(const std::string& file) {
    return "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: " + file + "\n";
}
std::string noRoot(const std::string& file) {
    return "Error in pelk::BlueprintManager::loadFile: Missing root element in XML file: " + file +
           "\n";
}
std::string tooDeep(const std::string& file) {
    return "Error in pelk::BlueprintManager::loadFile: Elements nested deeper than 256 levels in "
           "XML file: " +
           file + "\n";
}

// Returns text joined times times; zero or fewer times gives an empty string. The reserve avoids
// regrowing during the 100000-fold repeats.
std::string repeat(const std::string& text, int times) {
    std::string all;
    all.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Opened in binary so the bytes reach the tests unchanged, line endings included.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Searching resumes after the inserted text. Text created by a replacement is therefore never
// matched again, and the loop always ends.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// Every line printed is one of the layer's messages.
void expectOnlyMessages(const std::string& out, const std::string& context) {
    // rfind at position 0 only tests for the prefix at the start of the line. Failure output is
    // cut to 200 characters because damaged lines can be very long.
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const bool message =
            line.rfind("Error in pelk::", 0) == 0 || line.rfind("Warning in pelk::", 0) == 0;
        EXPECT_TRUE(message) << context << ": " << line.substr(0, 200);
    }
}

// Looks a blueprint up with its printed output captured and dropped, so a missing name quietly
// gives an empty blueprint.
pelk::Blueprint stored(const std::string& name) {
    pelk::Blueprint bp;
    captured([&] { bp = manager().getBlueprint(name); });
    return bp;
}

// A blueprint file whose deepest element is `levels` deep: the root, the
// blueprint, and plain elements below it, with a solid next to them.
std::string nestedBlueprint(const std::string& name, int levels) {
    // Depth count: R is level 1 and PelkBlueprint level 2. Then come levels - 3 nested n elements,
    // and the leaf sits at depth levels. For 256 that is 253 n elements with the leaf at depth
    // 256.
    return "<R><PelkBlueprint name='" + name + "'><Solid name='s'/>" + repeat("<n>", levels - 3) +
           "<leaf/>" + repeat("</n>", levels - 3) + "</PelkBlueprint></R>";
}

// One nesting case; refused means loading must print exactly the too-deep error, and otherwise
// nothing.
struct NestingCase {
    const char* name;
    std::string content;
    bool refused;
};

// The XML reader recurses once per level; deep files are refused before it
// sees them, and only nesting the reader would really build counts.
TEST(BrokenFiles, DeepNesting) {
    // Markup inside a comment, CDATA or an attribute value is text, and 100000 siblings stay at
    // depth 2, so all of these load. 257 is one past the 256 levels named in the error. In the two
    // swallowed cases the end tags become text, so the 300 a elements nest 300 deep and are
    // refused. The same bytes without the declaration close each a and load.
    const std::vector<NestingCase> cases = {
        {"100000 levels", repeat("<a>", 100000) + repeat("</a>", 100000), true},
        {"100000 levels, never closed", repeat("<a>", 100000), true},
        {"exactly the limit", nestedBlueprint("deep_256", 256), false},
        {"one more than the limit", nestedBlueprint("deep_257", 257), true},
        {"deep only inside a comment",
         "<R><!--" + repeat("<a>", 100000) +
             "--><PelkBlueprint name='deep_comment'>"
             "<Solid name='s'/></PelkBlueprint></R>",
         false},
        {"deep only inside CDATA",
         "<R><![CDATA[" + repeat("<a>", 100000) +
             "]]><PelkBlueprint name='deep_cdata'>"
             "<Solid name='s'/></PelkBlueprint></R>",
         false},
        {"deep only inside an attribute value",
         "<R v='" + repeat("<a>", 100000) +
             "'><PelkBlueprint name='deep_attribute'>"
             "<Solid name='s'/></PelkBlueprint></R>",
         false},
        {"many siblings", "<R>" + repeat("<a><b/></a>", 100000) + "</R>", false},
        // A character reference whose digits end right before its ';' takes
        // everything from "&#x" on as text, end tags included.
        {"end tags swallowed by a character reference",
         "<R>" + repeat("<a>&#x</a>x1;", 300) + repeat("</a>", 300) + "</R>", true},
        // In UTF-8 a lead byte takes the next byte with it, even a '<'.
        {"end tags swallowed by UTF-8 lead bytes",
         "<?xml version='1.0'?><R>" + repeat("<a>\xC3</a>", 300) + repeat("</a>", 300) + "</R>",
         true},
        {"the same bytes without UTF-8", "<R>" + repeat("<a>\xC3</a>", 300) + "</R>", false},
    };
    // Each in a file of its own: a file read again replaces what it gave.
    ScratchDir dir;
    // Each case gets its own numbered file name, since reading a file again replaces what it
    // stored.
    int number = 0;
    for (const NestingCase& c : cases) {
        std::string path;
        const std::string out =
            loadText(dir, c.content, &path, "case" + std::to_string(++number) + ".xml");
        EXPECT_EQ(out, c.refused ? tooDeep(path) : "") << c.name;
    }
    // After all loads, each accepted file's blueprint holds its one solid, and the refused
    // 257-level blueprint was never stored.
    EXPECT_EQ(stored("deep_256").getNumSolids(), 1);
    EXPECT_EQ(stored("deep_257").getName(), "");
    EXPECT_EQ(stored("deep_comment").getNumSolids(), 1);
    EXPECT_EQ(stored("deep_cdata").getNumSolids(), 1);
    EXPECT_EQ(stored("deep_attribute").getNumSolids(), 1);
}

// The depth walk never reports less than the nesting the XML reader builds,
// on documents made from the pieces where the two could disagree.
TEST(BrokenFiles, NestingWalkNeverUndercountsTheReader) {
    const std::vector<std::string> pieces = {"<a>",
                                             "</a>",
                                             "<b x='1'>",
                                             "</b>",
                                             "<c/>",
                                             "<!--",
                                             "-->",
                                             "<![CDATA[",
                                             "]]>",
                                             "'",
                                             "\"",
                                             "=",
                                             " ",
                                             "x",
                                             "&#x",
                                             "&#",
                                             "1;",
                                             "x1;",
                                             ";",
                                             "&amp;",
                                             "\xC3",
                                             "\xE2",
                                             "\xF0",
                                             "\xEF\xBB\xBF",
                                             "<?xml version='1.0'?>",
                                             "<?xml version='1.0' encoding='ISO-8859-1'?>",
                                             "<?xml encoding=\"UTF-8\" ?>",
                                             "<!DOCTYPE a>",
                                             "<?pi ?>",
                                             "<",
                                             ">",
                                             "/",
                                             "/>",
                                             "<a b=",
                                             "<a b='",
                                             "<d c=\"",
                                             "\n",
                                             "<_",
                                             "< a>",
                                             "\x80"};
    // A fixed seed makes a failure reproduce with the same documents.
    std::mt19937 random(20261216);
    int mismatches = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string text;
        // Each document joins 0 to 39 pieces, so the empty document is among the cases.
        const int count = static_cast<int>(random() % 40);
        for (int k = 0; k < count; ++k) {
            text += pieces[random() % pieces.size()];
        }
        // The NUL padding ends the text for the C-string calls to Parse and xmlNestingDepth.
        text.append(4, '\0');
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        int deepest = 0;
        // Iterative walk over the parsed tree with an explicit stack. It counts element depth
        // only, with the document itself at 0, and does not recurse itself.
        std::vector<std::pair<const TiXmlNode*, int>> open = {{&doc, 0}};
        while (!open.empty()) {
            const auto [node, depth] = open.back();
            open.pop_back();
            deepest = std::max(deepest, depth);
            for (const TiXmlElement* e = node->FirstChildElement(); e != nullptr;
                 e = e->NextSiblingElement()) {
                open.emplace_back(e, depth + 1);
            }
        }
        const int walked = pelk::xmlNestingDepth(text.c_str(), 1000);
        // A walk deeper than the reader is allowed. Only a walk below the reader's depth fails,
        // and only the first five of those are reported with their text.
        if (walked < deepest && ++mismatches <= 5) {
            ADD_FAILURE() << "walk " << walked << " < reader " << deepest << " for: " << text;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(BrokenFiles, HugeAttributeValues) {
    ScratchDir dir;
    // A name ten MiB long loads and is stored in full under that name.
    const std::string longName(size_t{10} * 1024 * 1024, 'n');
    std::string path;
    EXPECT_EQ(loadText(dir,
                       "<R><PelkBlueprint name='" + longName +
                           "'><Solid name='s'/>"
                           "</PelkBlueprint></R>",
                       &path),
              "");
    EXPECT_EQ(stored(longName).getName().size(), longName.size());

    // A radius of over ten million nines exceeds the float range. It warns as not finite and is
    // stored as 0.
    const std::string digits(size_t{10} * 1024 * 1024, '9');
    EXPECT_EQ(loadText(dir,
                       "<R><PelkBlueprint name='huge_number'><Solid name='s'><Shape type='sphere'>"
                       "<Dimensions radius='" +
                           digits + "'/></Shape></Solid></PelkBlueprint></R>",
                       &path),
              bptest::notFinite("radius"));
    EXPECT_EQ(stored("huge_number").getSolids().at("s").shapes.at(0).radius, 0.0f);
}

TEST(BrokenFiles, OversizedFile) {
    ScratchDir dir;
    const long limit = pelk::BlueprintManager::kMaxFileBytes;
    // The comment body is sized so that the file is exactly kMaxFileBytes long and loads.
    // Inserting one byte inside the comment below makes the file one byte over, and it is refused
    // with a message naming its path.
    const std::string head =
        "<R><PelkBlueprint name='big_ok'><Solid name='s'/></PelkBlueprint><!--";
    const std::string tail = "--></R>";
    std::string content =
        head + std::string(static_cast<size_t>(limit) - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(content.size(), static_cast<size_t>(limit));
    std::string path;
    EXPECT_EQ(loadText(dir, content, &path, "limit.xml"), "");
    EXPECT_EQ(stored("big_ok").getNumSolids(), 1);

    content.insert(head.size(), "x");
    const std::string out = loadText(dir, content, &path, "over.xml");
    EXPECT_EQ(out, "Error in pelk::BlueprintManager::loadFile: XML file larger than 16 MiB: " +
                       path + "\n");
}

// Every cut of a valid file is reported as unloadable (or without a root
// while only the prologue is there) and stores nothing.
TEST(BrokenFiles, TruncatedFiles) {
    std::string whole = readFile(kData + "/yard.xml");
    ASSERT_FALSE(whole.empty());
    // Renamed so this blueprint cannot clash with a yard loaded by another test.
    replaceAll(whole, "name=\"yard", "name=\"cut_yard");
    const size_t rootEnd = whole.find("</Scene>") + std::string("</Scene>").size();
    ScratchDir dir;
    // Every length from 0 up to the end of </Scene>, end excluded, is tried. Only the complete
    // root then loads, giving five solids.
    for (size_t length = 0; length < rootEnd; ++length) {
        std::string path;
        const std::string out = loadText(dir, whole.substr(0, length), &path);
        EXPECT_TRUE(out == loadError(path) || out == noRoot(path))
            << "cut at " << length << ": " << out;
    }
    EXPECT_EQ(stored("cut_yard").getName(), "");
    EXPECT_EQ(loadText(dir, whole.substr(0, rootEnd)), "");
    EXPECT_EQ(stored("cut_yard").getNumSolids(), 5);
}

TEST(BrokenFiles, IncompleteCharacterAtTheEnd) {
    ScratchDir dir;
    // Each start leaves an attribute value, element content or a comment open, then ends on an
    // incomplete multibyte sequence; every one must fail to load.
    for (const char* tail : {"\xF0", "\xF0\x9F", "\xE2", "\xC3"}) {
        for (const std::string& start :
             {std::string("<?xml version='1.0'?><R a='"), std::string("<?xml version='1.0'?><R>"),
              std::string("\xEF\xBB\xBF<R><!-- ")}) {
            std::string path;
            const std::string out = loadText(dir, start + tail, &path);
            EXPECT_EQ(out, loadError(path));
        }
    }
}

TEST(BrokenFiles, RandomBytes) {
    std::mt19937 random(4242);
    ScratchDir dir;
    for (int i = 0; i < 300; ++i) {
        // Up to 4095 random bytes per case. Odd cases put a plausible start in front so the junk
        // reaches deeper parsing. A silent load is also accepted.
        std::string junk(random() % 4096, '\0');
        for (char& c : junk) {
            c = static_cast<char>(random() & 0xFF);
        }
        if (i % 2 == 1) {
            junk.insert(0, "<R><PelkBlueprint name='junk'>");  // junk inside a plausible start
        }
        std::string path;
        const std::string out = loadText(dir, junk, &path);
        EXPECT_TRUE(out == loadError(path) || out == noRoot(path) || out.empty())
            << "case " << i << ": " << out.substr(0, 300);
    }
}

// Damaged copies of a valid file: whatever survives is loaded, and every
// line printed is a message.
TEST(BrokenFiles, DamagedFiles) {
    std::string whole = readFile(kData + "/yard.xml");
    ASSERT_FALSE(whole.empty());
    // Edit characters come from XML punctuation, entity and character-reference parts, digits,
    // element names and two non-ASCII bytes, so the damage tends to hit markup.
    const std::string alphabet = "<>/='\"! \n&;#x0.-eAaSolidJoint\xC3\x80";
    std::mt19937 random(777);
    ScratchDir dir;
    int loaded = 0;
    for (int i = 0; i < 400; ++i) {
        std::string damaged = whole;
        // Each damaged copy gets its own blueprint name so that loads do not collide with earlier
        // ones.
        replaceAll(damaged, "name=\"yard", "name=\"damaged" + std::to_string(i) + "_yard");
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % damaged.size();
            const char c = alphabet[random() % alphabet.size()];
            // Each edit overwrites one byte, inserts one byte, or erases 1 to 20 bytes at a random
            // position.
            switch (random() % 3) {
                case 0:
                    damaged[at] = c;
                    break;
                case 1:
                    damaged.insert(at, 1, c);
                    break;
                default:
                    damaged.erase(at, 1 + random() % 20);
                    break;
            }
        }
        std::string path;
        const std::string out = loadText(dir, damaged, &path);
        expectOnlyMessages(out, "damage " + std::to_string(i));
        // A file counts as loaded unless its output reports a load failure.
        if (out.find("Failed to load") == std::string::npos) {
            ++loaded;
        }
    }
    // Damage in attribute values and text still loads, with messages.
    EXPECT_GT(loaded, 0);
}

}  // namespace
