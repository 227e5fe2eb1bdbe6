/*
 * Checks three text scans that work without building a document: whether XML stays within a
 * nesting depth and an element count, XML with its DOCTYPE cut out, and whether JSON stays within
 * a bracket depth. Unended constructs make the XML scans refuse.
 */
#include "state/XmlNesting.h"
#include "state/JsonNesting.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{

    TEST (XmlNesting, CountsOnlyElementsThatOpen)
    {
        const std::pair<const char*, int> depths[] = {
            { "<a/>", 0 },
            { "<a></a>", 1 },
            { "<a><b/><c></c></a>", 2 },
            { "<a x=\"/>\"><b></b></a>", 2 },
            { "<a x='>'><!-- <b><c><d> --><![CDATA[<e><f>]]><?pi <g>?></a>", 1 },
            { "<!DOCTYPE a [<!ENTITY e \"<x>\">]><a><b><c/></b></a>", 2 },
        };
        // Each text must pass at its depth and fail one below, which fixes the count exactly. In
        // the third, a and c open but b closes itself, giving 2.
        for (const auto& [text, depth] : depths)
        {
            EXPECT_TRUE (xmlNestsWithin (text, depth, 100)) << text;
            if (depth > 0)
            {
                EXPECT_FALSE (xmlNestsWithin (text, depth - 1, 100)) << text;
            }
        }
        // Depth 8 is ample here; the four elements exceed the limit of 3.
        EXPECT_FALSE (xmlNestsWithin ("<a><b/><b/><b/></a>", 8, 3));
        for (const auto* unended : { "<a><!-- x", "<a><![CDATA[ x", "<a x=\"", "<!DOCTYPE a [", "<?pi" })
            EXPECT_FALSE (xmlNestsWithin (unended, 8, 100)) << unended;
    }

    TEST (XmlNesting, DoctypeIsCutWithItsSubset)
    {
        // The quoted ">" inside the subset must not end the DOCTYPE.
        EXPECT_EQ (
            *withoutDoctype ("<?xml version=\"1.0\"?><!DOCTYPE svg SYSTEM \"/x\" [<!ENTITY a \">\">]><svg>&a;</svg>"),
            "<?xml version=\"1.0\"?><svg>&a;</svg>");
        EXPECT_EQ (*withoutDoctype ("<!-- <!DOCTYPE kept> --><a/>"), "<!-- <!DOCTYPE kept> --><a/>");
        EXPECT_EQ (*withoutDoctype ("<!doctype a><a/>"), "<a/>");
        EXPECT_FALSE (withoutDoctype ("<!DOCTYPE a [ <a/>").has_value());
    }

    TEST (JsonNesting, BracketsInsideStringsDoNotCount)
    {
        EXPECT_TRUE (jsonNestsWithin ("{\"a\": [[1]]}", 3));
        EXPECT_FALSE (jsonNestsWithin ("{\"a\": [[1]]}", 2));
        // The escaped quote does not end the string, so only the outer brace counts.
        EXPECT_TRUE (jsonNestsWithin ("{\"a\": \"[[[[\\\"[[\"}", 1));
        EXPECT_TRUE (jsonNestsWithin ("[][][][]", 1));
    }

} // namespace
} // namespace shaper
