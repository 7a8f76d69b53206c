/*
 * Tests how the blueprint manager's getAttribute reads float and string attributes. Each case
 * parses a small XML snippet, reads attribute v from its root through the shared manager, and
 * compares two things: the value returned and the exact text printed during the read. The
 * table-driven cases cover number forms, text forms, nodes that are not elements and very long
 * number text.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using bptest::captured;
using bptest::manager;
using bptest::missingAttribute;
using bptest::notFinite;
using bptest::Snippet;

// One number-reading case: the snippet, the float it must read as, and the exact text expected to
// be printed, which is empty when the read is silent.
struct NumberCase {
    const char* xml;  // the attribute of interest is "v"
    float expected;
    std::string output;
};

// Numbers read like atof: numeric prefix, leading blanks, hexadecimal and
// exponent forms; text that is no number reads as 0 without a message.
// Values that are not finite (or too large for a float) warn and read as 0.
TEST(GetAttribute, NumberForm) {
    // The read keeps the longest numeric prefix, so '3abc' gives 3 and '1,5' stops at the comma to
    // give 1. '1e-50' underflows to 0 without a message. '1e39' and '-3.5e38' lie beyond the float
    // range and warn just like nan and inf. 'V' differs from 'v' in case, so it counts as a
    // missing attribute.
    const std::vector<NumberCase> cases = {
        {"<E v='1.5'/>", 1.5f, ""},
        {"<E v='-2'/>", -2.0f, ""},
        {"<E v='  7.25'/>", 7.25f, ""},
        {"<E v='+3'/>", 3.0f, ""},
        {"<E v='3abc'/>", 3.0f, ""},
        {"<E v='1e3'/>", 1000.0f, ""},
        {"<E v='2.5E-1xyz'/>", 0.25f, ""},
        {"<E v='0x10'/>", 16.0f, ""},
        {"<E v='.5'/>", 0.5f, ""},
        {"<E v='abc'/>", 0.0f, ""},
        {"<E v=''/>", 0.0f, ""},
        {"<E v='1,5'/>", 1.0f, ""},
        {"<E v='3.4028234e38'/>", FLT_MAX, ""},
        {"<E v='1e-50'/>", 0.0f, ""},
        {"<E v='nan'/>", 0.0f, notFinite("v")},
        {"<E v='NaN'/>", 0.0f, notFinite("v")},
        {"<E v='inf'/>", 0.0f, notFinite("v")},
        {"<E v='-inf'/>", 0.0f, notFinite("v")},
        {"<E v='infinity'/>", 0.0f, notFinite("v")},
        {"<E v='1e999'/>", 0.0f, notFinite("v")},
        {"<E v='-1e999'/>", 0.0f, notFinite("v")},
        {"<E v='1e39'/>", 0.0f, notFinite("v")},
        {"<E v='-3.5e38'/>", 0.0f, notFinite("v")},
        {"<E w='1'/>", 0.0f, missingAttribute("v")},
        {"<E V='1'/>", 0.0f, missingAttribute("v")},
    };
    for (const NumberCase& c : cases) {
        const Snippet s(c.xml);
        // Starts at -1 so that a read which never assigns can be told apart from an expected 0.
        float value = -1.0f;
        const std::string out =
            captured([&] { value = manager().getAttribute<float>(s.root(), "v"); });
        // Streaming the snippet names the failing case, because every case runs inside this one
        // test.
        EXPECT_EQ(value, c.expected) << c.xml;
        EXPECT_EQ(out, c.output) << c.xml;
    }
}

// Same shape as NumberCase, for string reads.
struct TextCase {
    const char* xml;
    std::string expected;
    std::string output;
};

TEST(GetAttribute, TextForm) {
    // An empty value prints the same warning as a missing attribute. The XML reader has already
    // resolved entity references, so 'a&amp;b' reads as a&b.
    const std::vector<TextCase> cases = {
        {"<E v='crate'/>", "crate", ""},
        {"<E v=' Crate Lid '/>", " Crate Lid ", ""},  // neither trimmed nor folded
        {"<E v='TRUE'/>", "TRUE", ""},
        {"<E v='a&amp;b'/>", "a&b", ""},
        {"<E v=''/>", "", missingAttribute("v")},
        {"<E/>", "", missingAttribute("v")},
    };
    for (const TextCase& c : cases) {
        const Snippet s(c.xml);
        std::string value = "unset";
        const std::string out =
            captured([&] { value = manager().getAttribute<std::string>(s.root(), "v"); });
        EXPECT_EQ(value, c.expected) << c.xml;
        EXPECT_EQ(out, c.output) << c.xml;
    }
}

// An absent node, or a node that is not an element, gives the same warning
// as an absent attribute.
TEST(GetAttribute, NodeThatIsNoElement) {
    // The comment is the root's only child, so FirstChild returns it. The two assertions confirm
    // that it exists and that ToElement gives null for it.
    const Snippet s("<E v='1'><!-- v --></E>");
    const TiXmlNode* comment = s.root()->FirstChild();
    ASSERT_NE(comment, nullptr);
    ASSERT_EQ(comment->ToElement(), nullptr);

    float number = -1.0f;
    std::string text = "unset";
    // Both reads run inside one capture, so the expected output is the two warnings in call order.
    EXPECT_EQ(captured([&] {
                  number = manager().getAttribute<float>(nullptr, "x");
                  text = manager().getAttribute<std::string>(nullptr, "name");
              }),
              missingAttribute("x") + missingAttribute("name"));
    EXPECT_EQ(number, 0.0f);
    EXPECT_EQ(text, "");

    EXPECT_EQ(captured([&] {
                  number = manager().getAttribute<float>(comment, "v");
                  text = manager().getAttribute<std::string>(comment, "v");
              }),
              missingAttribute("v") + missingAttribute("v"));
    EXPECT_EQ(number, 0.0f);
    EXPECT_EQ(text, "");
}

// A huge number text is read in full: its exponent decides.
TEST(GetAttribute, HugeNumberText) {
    // Over ten million digits. The integer form is far above FLT_MAX and must warn. The fraction
    // 0.777... has no exponent problem and tends to 7/9.
    const std::string digits(size_t{10} * 1024 * 1024, '7');
    const Snippet big("<E v='" + digits + "'/>");
    const Snippet small("<E v='0." + digits + "'/>");
    float value = -1.0f;
    EXPECT_EQ(captured([&] { value = manager().getAttribute<float>(big.root(), "v"); }),
              notFinite("v"));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(captured([&] { value = manager().getAttribute<float>(small.root(), "v"); }), "");
    // EXPECT_FLOAT_EQ compares within a few units in the last place rather than bit for bit.
    EXPECT_FLOAT_EQ(value, 7.0f / 9.0f);
}

}  // namespace
