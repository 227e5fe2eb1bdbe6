/*
 * Chooses the inner points of a morph between two filter types from a constant table, searched by
 * the ordered pair of types. morphPathFor combines the gain sign and the class from morphQClass
 * into a column, finds the pair's row and lets parseCell turn that cell's text into a MorphPath. A
 * pair without a row, an empty cell or a rejected type ends in the straight path, whose count is
 * 2. Nothing here is mutable, so calls may come in any order.
 */
#include "eqkit/MorphPath.h"

#include "eqkit/SectionDesign.h"

namespace eqkit
{
namespace
{
    // One row of the path table: the inner points of each column as "kind/mode" words, "" for the
    // straight path. Columns: gain >= 0 with Q classes 0, 1, 2, then gain < 0 with the same classes.
    struct PathRow
    {
        // Start type, then end type: the reverse morph has a row of its own, so a change to one
        // direction does not reach the other.
        std::int32_t own;
        std::int32_t blend;
        // Rows of reversed pairs mirror each other: the points run backwards and kinds 0 and 1
        // trade places, while the damping modes stay. Bell to low shelf in column 2 is "0/0 1/1",
        // low shelf to bell "0/1 1/0". Edit both rows together, or a morph and its way back take
        // different points.
        const char* columns[6];
    };

    // Mirrored, this cell gives itself again, so both directions of a pair can use it.
    constexpr const char* viaBoth = "0/1 1/1";

    // Type pairs that are not listed morph straight in every column.
    constexpr PathRow pathTable[] = {
        { bellKind, lowShelfKind, { "1/1", "0/0", "0/0 1/1", "", "1/1", "1/1" } },
        { bellKind, highShelfKind, { "1/1", "0/0", "0/0 1/1", "", "1/1", "1/1" } },
        { bellKind, lowPassKind, { "7/0", "7/0", "0/0 7/0", "7/1", "0/1 7/2", "6/1 7/1" } },
        { bellKind, highPassKind, { "8/0", "8/0", "0/0 8/0", "8/1", "0/1 8/2", "6/1 8/1" } },
        { bellKind, allpassKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { lowShelfKind, bellKind, { "0/1", "1/0", "0/1 1/0", "", "0/1", "0/1" } },
        { lowShelfKind, highShelfKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { lowShelfKind, lowPassKind, { "7/0", "7/0", "0/1 7/0", "7/0", "6/1 7/1", "6/1 7/1" } },
        { lowShelfKind, highPassKind, { "8/1 8/0", "8/0", "8/1", "0/1 3/1", "8/0", "8/1" } },
        { lowShelfKind, notchKind, { "6/0", "6/1", "6/1", "0/1", "0/1", "6/1" } },
        { lowShelfKind, bandPassKind, { "", "", "", "", "0/1", "0/1" } },
        { lowShelfKind, allpassKind, { viaBoth, viaBoth, viaBoth, "", viaBoth, viaBoth } },
        { highShelfKind, bellKind, { "0/1", "1/0", "0/1 1/0", "", "0/1", "0/1" } },
        { highShelfKind, lowShelfKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { highShelfKind, lowPassKind, { "7/1 7/0", "7/0", "7/1", "0/1 2/1", "7/0", "7/1" } },
        { highShelfKind, highPassKind, { "8/0", "8/0", "0/1 8/0", "8/0", "6/1 8/1", "6/1 8/1" } },
        { highShelfKind, notchKind, { "6/0", "6/1", "6/1", "0/1", "0/1", "6/1" } },
        { highShelfKind, bandPassKind, { "", "", "", "", "0/1", "0/1" } },
        { highShelfKind, allpassKind, { viaBoth, viaBoth, viaBoth, "", viaBoth, viaBoth } },
        { lowPassKind, bellKind, { "7/0", "7/0", "7/0 1/0", "7/1", "7/2 1/1", "7/1 6/1" } },
        { lowPassKind, lowShelfKind, { "7/0", "7/0", "7/0 1/1", "7/0", "7/1 6/1", "7/1 6/1" } },
        { lowPassKind, highShelfKind, { "7/0 7/1", "7/0", "7/1", "2/1 1/1", "7/0", "7/1" } },
        { lowPassKind, highPassKind, { "4/0", "7/0 4/0 8/0", "4/0", "4/0", "7/0 4/0 8/0", "4/0" } },
        { lowPassKind, notchKind, { "7/0", "7/1 6/1", "7/1 6/1 6/0", "7/0", "7/1 6/1", "7/1 6/1 6/0" } },
        { lowPassKind, allpassKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { highPassKind, bellKind, { "8/0", "8/0", "8/0 1/0", "8/1", "8/2 1/1", "8/1 6/1" } },
        { highPassKind, lowShelfKind, { "8/0 8/1", "8/0", "8/1", "3/1 1/1", "8/0", "8/1" } },
        { highPassKind, highShelfKind, { "8/0", "8/0", "8/0 1/1", "8/0", "8/1 6/1", "8/1 6/1" } },
        { highPassKind, lowPassKind, { "4/0", "8/0 4/0 7/0", "4/0", "4/0", "8/0 4/0 7/0", "4/0" } },
        { highPassKind, notchKind, { "8/0", "8/1 6/1", "8/1 6/1 6/0", "8/0", "8/1 6/1", "8/1 6/1 6/0" } },
        { highPassKind, allpassKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { notchKind, lowShelfKind, { "6/0", "6/1", "6/1", "1/1", "1/1", "6/1" } },
        { notchKind, highShelfKind, { "6/0", "6/1", "6/1", "1/1", "1/1", "6/1" } },
        { notchKind, lowPassKind, { "7/0", "6/1 7/1", "6/0 6/1 7/1", "7/0", "6/1 7/1", "6/0 6/1 7/1" } },
        { notchKind, highPassKind, { "8/0", "6/1 8/1", "6/0 6/1 8/1", "8/0", "6/1 8/1", "6/0 6/1 8/1" } },
        { bandPassKind, lowShelfKind, { "", "", "", "", "1/1", "1/1" } },
        { bandPassKind, highShelfKind, { "", "", "", "", "1/1", "1/1" } },
        { bandPassKind, allpassKind, { "4/1 1/1", "3/1", "3/1 1/1", "4/1 1/1", "3/1", "3/1 1/1" } },
        { allpassKind, bellKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { allpassKind, lowShelfKind, { viaBoth, viaBoth, viaBoth, "", viaBoth, viaBoth } },
        { allpassKind, highShelfKind, { viaBoth, viaBoth, viaBoth, "", viaBoth, viaBoth } },
        { allpassKind, lowPassKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { allpassKind, highPassKind, { viaBoth, viaBoth, viaBoth, viaBoth, viaBoth, viaBoth } },
        { allpassKind, bandPassKind, { "0/1 4/1", "3/1", "0/1 3/1", "0/1 4/1", "3/1", "0/1 3/1" } },
    };

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // Reads "k/m k/m ..." into the path's inner points; the table holds at most six per cell.
    MorphPath parseCell (const char* cell) noexcept
    {
        MorphPath path;
        int inner = 0;
        // Ends after six points, the size of inner, so a longer cell is cut off rather than
        // written past the array.
        for (const char* c = cell; *c != '\0' && inner < MorphPath::maxPoints - 2; ++c)
        {
            // The tests stop at the first failure, so nothing beyond the terminator is read. The
            // blank between two words fails the first test and is skipped.
            if (!isDigit (c[0]) || c[1] != '/' || !isDigit (c[2]))
                continue;
            path.inner[(size_t) inner++] = { (std::int8_t) (c[0] - '0'), (std::int8_t) (c[2] - '0') };
            c += 2;
        }
        // Start and end count too: "0/1 7/2" gives 4, an empty cell 2.
        path.count = 2 + inner;
        return path;
    }
} // namespace

int morphQClass (double q) noexcept
{
    if (q > 3.0)
        return 2;
    return q > 1.5 ? 1 : 0;
}

MorphPath morphPathFor (std::int32_t ownType, std::int32_t blendType, double gainDb, double q, bool fixedPath) noexcept
{
    // A type added above allpassKind stays straight, even with a row in the table, until this
    // limit is raised.
    if (fixedPath || ownType == blendType || ownType < 0 || blendType < 0 || ownType > allpassKind ||
        blendType > allpassKind)
        return {};
    // Gain -3 with Q 2 gives column 3 + 1 = 4, which for bell to low pass holds "0/1 7/2". A gain
    // of -0.0 is not below zero and stays in the first three columns.
    const int column = (gainDb < 0.0 ? 3 : 0) + morphQClass (q);
    for (const auto& row : pathTable)
        if (row.own == ownType && row.blend == blendType)
            return parseCell (row.columns[column]);
    return {};
}

} // namespace eqkit
