#pragma once

#include <array>
#include <cstring>

namespace shaper::model
{

// The continuous fields of a segment recipe (bends, fold ring position and fades): the part of a
// recipe that glides. A segment recipe and a segment glide both carry it, so the one list of field
// descriptors below is what every copy, compare, glide step and hash walks. A plain value; used on
// whichever thread owns the curve.
struct ContinuousRecipe
{
    float bendS = 0.0f;
    float bendEL = 0.0f;
    float foldShape = 0.0f;
    float foldCount = 0.0f;
    float foldSpan = 0.0f;
    float foldHeight = 1.0f;
    float foldTaper = 0.0f;
    float foldNodeTaper = 0.5f;

    const ContinuousRecipe& continuous() const noexcept { return *this; }
    ContinuousRecipe& continuous() noexcept { return *this; }

    /** Copies every continuous field from another recipe or glide. */
    void copyContinuousFrom (const ContinuousRecipe& other) noexcept { continuous() = other; }

    /** Every continuous field equal bit for bit. */
    bool continuousEquals (const ContinuousRecipe& other) const noexcept;

    /** Every continuous field equal as a value (a NaN never equals anything). */
    bool continuousValuesEqual (const ContinuousRecipe& other) const noexcept;

    /** Every continuous field is finite. */
    bool continuousIsFinite() const noexcept;
};

/** How a continuous field enters the curve's hashes. */
enum class FieldHashing
{
    always,       // folded in every time
    unlessDefault // folded in only when it differs from its default, so older keys stay valid
};

/** How a continuous field glides toward its rest value. */
enum class FieldGlide
{
    linear,
    aroundRing // the fold shape travels the short way around the fold ring
};

/** One continuous field: where it lives, how it is hashed and how it glides. */
struct ContinuousField
{
    float ContinuousRecipe::*member;
    FieldHashing hashing;
    FieldGlide glide;
};

/** The continuous fields in hash order. */
inline constexpr std::array<ContinuousField, 8> continuousFields{ {
    { &ContinuousRecipe::bendS, FieldHashing::always, FieldGlide::linear },
    { &ContinuousRecipe::bendEL, FieldHashing::always, FieldGlide::linear },
    { &ContinuousRecipe::foldShape, FieldHashing::always, FieldGlide::aroundRing },
    { &ContinuousRecipe::foldCount, FieldHashing::always, FieldGlide::linear },
    { &ContinuousRecipe::foldSpan, FieldHashing::always, FieldGlide::linear },
    { &ContinuousRecipe::foldHeight, FieldHashing::always, FieldGlide::linear },
    { &ContinuousRecipe::foldTaper, FieldHashing::always, FieldGlide::linear },
    { &ContinuousRecipe::foldNodeTaper, FieldHashing::unlessDefault, FieldGlide::linear },
} };

namespace continuousFieldChecks
{
    constexpr bool eachFieldListedOnce() noexcept
    {
        for (std::size_t a = 0; a < continuousFields.size(); ++a)
            for (std::size_t b = a + 1; b < continuousFields.size(); ++b)
                if (continuousFields[a].member == continuousFields[b].member)
                    return false;
        return true;
    }
} // namespace continuousFieldChecks

// A field added to the struct but not to the list (or listed twice) fails here, not as a stale cache.
static_assert (sizeof (ContinuousRecipe) == continuousFields.size() * sizeof (float),
               "every continuous field needs its descriptor in continuousFields");
static_assert (continuousFieldChecks::eachFieldListedOnce(), "a continuous field is listed twice");

/** Folds the continuous fields with the given hashing into hash, in list order. */
template <typename Hash>
void mixContinuousFields (Hash& hash, const ContinuousRecipe& recipe, FieldHashing which) noexcept
{
    constexpr ContinuousRecipe defaults{};
    for (const auto& field : continuousFields)
    {
        if (field.hashing != which)
            continue;
        const float value = recipe.*field.member;
        if (which == FieldHashing::unlessDefault && value == defaults.*field.member)
            continue;
        hash.mix (value);
    }
}

} // namespace shaper::model
