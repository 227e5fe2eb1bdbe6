/*
 * Turns names from a skin folder into decoded images and reports failures as messages. A theme's
 * name is checked as text, resolved to a real path inside the folder, then probed, measured
 * against the budget, read whole and decoded; loadImage() is the last stage for the other loaders.
 * They share one static budget record, which has to be begun before a skin's images load and ended
 * afterwards. Clearing a frame's centre is a separate step on an image that is already decoded.
 */
#include "ui/skin/SkinImages.h"

#include "state/RegularFile.h"
#include "ui/skin/ImageDecoder.h"
#include "ui/skin/ImageProbe.h"

#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>

namespace shaper::ui::skin
{
namespace
{
    constexpr int maxThemePathLength = 256;

    struct BudgetState
    {
        // Bytes charged so far, not a number of images.
        std::uint64_t count = 0;
        bool active = false;
        // Stays set after one refusal until the next begin(), even when smaller images still fit
        // later.
        bool over = false;
    };

    BudgetState& budget() noexcept
    {
        static BudgetState state;
        return state;
    }

    // realpath() follows links and fails for a path that does not exist; that failure comes back
    // as an empty File.
    juce::File realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];
        if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
            return {};
        return juce::File (juce::String::fromUTF8 (resolved));
    }

    juce::Image loadTryingJpegFirst (const juce::File& folder, const juce::String& name, const juce::String& label,
                                     juce::StringArray& messages)
    {
        // A JPEG that fails to decode is not reported: the PNG is tried next and speaks for both.
        if (const auto jpeg = fileInSkinFolder (folder, name + ".jpg"); RegularFile::isRegular (jpeg))
        {
            juce::StringArray discarded;
            if (auto image = loadImage (jpeg, name, discarded); image.isValid())
                return image;
        }
        return loadImage (fileInSkinFolder (folder, name + ".png"), label, messages);
    }
} // namespace

void DecodedImageBudget::begin() noexcept
{
    // A new start zeroes the count, so budgets do not nest: an inner Scope would forget the outer
    // one's bytes and switch it off on leaving.
    budget() = { 0, true, false };
}

void DecodedImageBudget::end() noexcept
{
    // The count and the mark stay in place, so used() and isOver() still answer for the load that
    // has just ended.
    budget().active = false;
}

bool DecodedImageBudget::isActive() noexcept
{
    return budget().active;
}

bool DecodedImageBudget::isOver() noexcept
{
    return budget().over;
}

std::uint64_t DecodedImageBudget::used() noexcept
{
    return budget().count;
}

bool DecodedImageBudget::fits (std::uint64_t bytes) noexcept
{
    auto& state = budget();
    // The limit is inclusive: a 4096 by 4096 image costs 67,108,864 bytes and just fits an empty
    // budget.
    if (!state.active || state.count + bytes <= decodedBudgetBytes)
        return true;
    state.over = true;
    return false;
}

void DecodedImageBudget::charge (std::uint64_t bytes) noexcept
{
    if (budget().active)
        budget().count += bytes;
}

juce::Image loadImage (const juce::File& file, const juce::String& label, juce::StringArray& messages)
{
    // A FIFO or device counts as missing: opening one could wait for ever.
    if (file.getFullPathName().isEmpty() || !RegularFile::isRegular (file))
    {
        messages.add ("missing " + label);
        return {};
    }

    const auto probe = probeImageHeader (file);
    if (!probe.ok)
    {
        messages.add ("rejected " + label + ": " + probe.reason);
        return {};
    }

    // Four bytes per pixel, widened to 64 bits before multiplying; 1000 by 500 costs 2,000,000.
    // The check runs before the file is read whole, so an image that is too large is never
    // decoded.
    const auto cost = static_cast<std::uint64_t> (probe.width) * static_cast<std::uint64_t> (probe.height) * 4u;
    if (!DecodedImageBudget::fits (cost))
    {
        messages.add ("over the 64 MB decoded budget: skipped " + label);
        return {};
    }

    // Decode the very bytes that pass the probe again, so a file changed after probing can never
    // reach the decoder with other dimensions than the ones charged; the decoders also refuse any
    // size other than the probed one before they allocate.
    juce::Image image;
    if (const auto bytes = RegularFile::readWhole (file, maxImageFileBytes))
    {
        const auto again = probeImageBytes (bytes->getData(), bytes->getSize());
        // The first byte of the content picks the decoder, not the extension: PNG files start with
        // 0x89. The size test keeps an empty block from being indexed.
        const bool isPng = bytes->getSize() > 0 && static_cast<const unsigned char*> (bytes->getData())[0] == 0x89;
        if (again.ok && again.width == probe.width && again.height == probe.height)
            image = isPng ? ImageDecoder::decodePng (bytes->getData(), bytes->getSize(), probe.width, probe.height)
                          : ImageDecoder::decodeJpeg (bytes->getData(), bytes->getSize(), probe.width, probe.height);
        if (image.isValid() && (image.getWidth() != probe.width || image.getHeight() != probe.height))
            image = {};
    }

    // A failed read, a file that changed since the probe and a failed decode all end here with the
    // same message.
    if (!image.isValid())
    {
        messages.add ("unreadable " + label);
        return {};
    }
    // Charged only on success, so a rejected or undecodable image takes nothing from the budget.
    DecodedImageBudget::charge (cost);
    return image;
}

juce::Image loadNamedImage (const juce::File& folder, const juce::String& baseName, juce::StringArray& messages)
{
    return loadTryingJpegFirst (folder, baseName, baseName + ".jpg/.png", messages);
}

juce::Image loadSkinImage (const juce::File& folder, const juce::String& text, juce::StringArray& messages)
{
    if (!isSafeRelativePath (text))
    {
        messages.add ("bad image path " + text);
        return {};
    }
    // A dot anywhere in the text means it is used as written: "knob" tries knob.jpg and then
    // knob.png, while "knob.png" is opened directly.
    if (!text.containsChar ('.'))
        return loadTryingJpegFirst (folder, text, text + ".jpg/.png", messages);
    return loadImage (fileInSkinFolder (folder, text), text, messages);
}

// Looks at the text alone and does not touch the disk, so a link that leads out of the folder is
// left to fileInSkinFolder(). Two dots in a row are refused anywhere, even inside a name such as
// "a..b.png".
bool isSafeRelativePath (const juce::String& path)
{
    // A leading "~" would make juce::File take the path from the home folder instead of the skin.
    return path.isNotEmpty() && path.length() <= maxThemePathLength && !path.contains ("..") &&
           !path.containsChar ('\\') && !path.containsChar (':') && !path.startsWithChar ('/') &&
           !path.startsWithChar ('~');
}

juce::File fileInSkinFolder (const juce::File& folder, const juce::String& relativePath)
{
    const auto target = folder.getChildFile (relativePath);
    // A target that cannot be resolved, such as a missing file, is returned as written, and
    // loadImage() then reports it under its label.
    const auto realTarget = realPathOf (target);
    if (realTarget == juce::File())
        return target;

    // The folder is resolved as well, because a skin folder that is itself a link would otherwise
    // make its own files look as if they lay outside it.
    const auto realFolder = realPathOf (folder);
    if (realFolder == juce::File() || !realTarget.isAChildOf (realFolder))
        return {};
    return realTarget;
}

juce::Image knockOutFrameCentre (const juce::Image& image)
{
    if (!image.isValid())
        return {};

    // createCopy() comes first because a JUCE image shares its pixels, and converting one that is
    // already ARGB would leave the caller's image to be edited.
    auto copy = image.createCopy().convertedToFormat (juce::Image::ARGB);
    const int width = copy.getWidth();
    const int height = copy.getHeight();
    juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);

    const auto seed = pixels.getPixelColour (width / 2, height / 2);
    constexpr int opaqueEnough = 250;
    // A centre that is already see-through needs no fill, so the copy goes back unchanged.
    if (seed.getAlpha() < opaqueEnough)
        return copy;

    // Within 6 of the seed a pixel vanishes, up to 20 it fades, and only through pixels within 20
    // does the fill spread; so a frame's painted border stops it.
    constexpr int clearWithin = 6;
    constexpr int spreadWithin = 20;
    constexpr float fadeSpan = static_cast<float> (spreadWithin - clearWithin);

    std::vector<bool> visited (static_cast<std::size_t> (width) * static_cast<std::size_t> (height), false);
    std::deque<std::pair<int, int>> queue;
    const auto enqueue = [&] (int x, int y)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        const auto index =
            static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x);
        if (visited[index])
            return;
        // Marked when queued rather than when taken out, so a pixel enters the queue once and its
        // alpha is scaled once.
        visited[index] = true;
        queue.emplace_back (x, y);
    };

    enqueue (width / 2, height / 2);
    while (!queue.empty())
    {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const auto colour = pixels.getPixelColour (x, y);
        // The largest difference of the three channels from the seed. Differences of 3, 13 and 5
        // give 13, so the weight is (13 - 6) / 14 = 0.5 and an alpha of 255 becomes 128.
        const int d =
            std::max ({ std::abs (colour.getRed() - seed.getRed()), std::abs (colour.getGreen() - seed.getGreen()),
                        std::abs (colour.getBlue() - seed.getBlue()) });
        const float weight = juce::jlimit (0.0f, 1.0f, static_cast<float> (d - clearWithin) / fadeSpan);
        const int alpha = std::min (255, juce::roundToInt (static_cast<float> (colour.getAlpha()) * weight));
        pixels.setPixelColour (x, y, colour.withAlpha (static_cast<juce::uint8> (alpha)));

        // A pixel further off than 20 has weight 1, so it keeps its alpha and passes the fill no
        // further.
        if (d <= spreadWithin)
        {
            enqueue (x - 1, y);
            enqueue (x + 1, y);
            enqueue (x, y - 1);
            enqueue (x, y + 1);
        }
    }
    return copy;
}

} // namespace shaper::ui::skin
