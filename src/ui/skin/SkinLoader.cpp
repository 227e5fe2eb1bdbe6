/*
 * Builds a Skin from a folder, starting from the built-in one and replacing what the folder
 * supplies. loadFolder() applies the theme's look first, then loads the images under one
 * decoded-image budget, in an order that gives the background, frame and panel first claim on it.
 * Plates, wordmark, knob and fader cap come from the theme and are skipped without one. Problems
 * become messages in the skin rather than failures, so callers get a usable value in each case.
 */
#include "ui/skin/SkinLoader.h"

#include "state/RegularFile.h"
#include "ui/skin/SkinImages.h"
#include "ui/skin/ThemeFile.h"
#include "ui/skin/WordmarkReader.h"

namespace shaper::ui::skin
{
namespace
{
    // Upper limits for the values read from a theme.
    constexpr int maxPlateInset = 24;
    constexpr int maxFrameCorner = 255;
    constexpr int maxFrameCornerDraw = 200;
    constexpr float maxCurveGlow = 4.0f;

    // The match is exact, including case: "Header" is not the slot "header".
    bool isPlateSlot (const juce::String& name)
    {
        for (const auto& slot : plateSlots)
            if (name == slot.name)
                return true;
        return false;
    }

    // Makes a frame's name end in .png: "edge" becomes "edge.png", while "EDGE.PNG" stays as it
    // is.
    juce::String withPngExtension (const juce::String& path)
    {
        return path.endsWithIgnoreCase (".png") ? path : path + ".png";
    }

    // Booleans and numbers written as strings do not count.
    bool isNumber (const juce::var& value)
    {
        return value.isInt() || value.isInt64() || value.isDouble();
    }

    // Theme defaults differ from the built-in look: a skin with a theme draws its own panels.
    void applyThemeLook (const juce::var& theme, Skin& skin, juce::String& frameText)
    {
        if (const auto name = theme["name"]; name.isString() && name.toString().isNotEmpty())
            skin.name = name.toString().substring (0, maxThemeTextLength);

        parseColours (theme, skin.main, skin.messages, {});
        // Without its key, panelDarken becomes 0 here where the built-in skin has 0.42, and
        // panelOpacity becomes 1 instead of 0.3.
        skin.panelDarken = themeNumber (theme, "panelDarken", 0.0f, 0.0f, 1.0f);
        skin.panelOpacity = themeNumber (theme, "panelOpacity", 1.0f, 0.0f, 1.0f);
        skin.wellPolish = themeBool (theme, "wellPolish", false);
        skin.frameOnTop = themeBool (theme, "frameOnTop", true);
        skin.main.fieldInset = themeBool (theme, "fieldInset", false);
        skin.main.curveGlow = themeNumber (theme, "curveGlow", 1.0f, 0.0f, maxCurveGlow);

        // Copied after the main palette is complete, fieldInset and curveGlow included, so a
        // "chrome" object needs to list just the colours that differ.
        skin.chrome = skin.main;
        if (const auto& chrome = theme["chrome"]; isJsonObject (chrome))
            parseColours (chrome, skin.chrome, skin.messages, "chrome: ");

        skin.tileBackground = themeBool (theme, "tileBackground", true);
        skin.tilePanel = themeBool (theme, "tilePanel", true);
        skin.frameCorner = themeInt (theme, "frameCorner", 96, 1, maxFrameCorner);
        skin.frameCornerDraw = themeInt (theme, "frameCornerDraw", 26, 1, maxFrameCornerDraw);
        skin.plateInset = themeInt (theme, "plateInset", 2, 0, maxPlateInset);
        // Handed back instead of loaded here, because the image budget has not begun yet.
        frameText = themeText (theme, "frame");
        readCollectionAndFamily (theme, skin);
    }

    void loadFrame (const juce::File& folder, const juce::String& frameText, Skin& skin)
    {
        // "frame" is left out because it names the same frame.png that the fallback below loads. A
        // path that fails the check goes straight to that fallback.
        if (frameText.isNotEmpty() && frameText != "frame" && isSafeRelativePath (frameText))
        {
            // The loader's own reason is dropped in favour of one message that also names the
            // fallback.
            juce::StringArray discarded;
            skin.frame = loadImage (fileInSkinFolder (folder, withPngExtension (frameText)), "frame", discarded);
            if (!skin.frame.isValid())
                skin.messages.add ("frame \"" + frameText.substring (0, maxThemeTextLength) +
                                   "\" unreadable: using frame.png");
        }
        if (!skin.frame.isValid())
            skin.frame = loadImage (fileInSkinFolder (folder, "frame.png"), "frame.png", skin.messages);
    }
} // namespace

Skin loadFolder (const juce::File& folder)
{
    Skin skin = builtIn();
    if (!folder.isDirectory())
    {
        // The folder field is still empty here, so the library does not try to release or reload
        // this skin's images.
        skin.messages.add ("skin folder not found");
        return skin;
    }

    skin.folder = folder.getFullPathName();
    // The folder's name stands until a theme supplies its own.
    skin.name = folder.getFileName();

    const auto themeFile = fileInSkinFolder (folder, "theme.json");
    const auto theme = readThemeFile (themeFile);
    juce::String frameText;
    // Without a readable theme the built-in look values stay, and the background, frame and panel
    // are still loaded below.
    if (theme)
        applyThemeLook (*theme, skin, frameText);
    else
        skin.messages.add (RegularFile::isRegular (themeFile) ? "theme.json is not valid JSON" : "missing theme.json");

    // Set after the theme, when the name is final; both palettes carry it.
    skin.main.name = skin.name;
    skin.chrome.name = skin.name;

    // Lives until the function returns, so it covers the wordmark, knob and fader cap too.
    const DecodedImageBudget::Scope budget;
    skin.background = loadNamedImage (folder, "background", skin.messages);
    loadFrame (folder, frameText, skin);
    skin.panel = loadNamedImage (folder, "panel", skin.messages);

    if (theme)
    {
        parsePlates ((*theme)["plates"], folder, skin);
        // The mark also covers the background, frame and panel, so one refusal among those drops
        // the plates as well. The wordmark, knob and fader cap load after this test, so a refusal
        // there leaves the plates in place.
        if (DecodedImageBudget::isOver())
        {
            skin.plates.clear();
            skin.messages.add ("per-panel images skipped: the pack is over the 64 MB decoded budget");
        }
        parseWordmark (*theme, folder, skin);

        // Needs the frames loaded above. A plate whose frame is "none" has a null image, which
        // knockOutFrameCentre() returns as null.
        if (skin.frameOnTop)
        {
            skin.frame = knockOutFrameCentre (skin.frame);
            for (auto& [slot, plate] : skin.plates)
                if (plate.frameOverride)
                    plate.frame = knockOutFrameCentre (plate.frame);
        }

        if (const auto& knob = (*theme)["knob"]; knob.isString())
            skin.knob = loadSkinImage (folder, knob.toString(), skin.messages);
        if (const auto& faderCap = (*theme)["faderCap"]; faderCap.isString())
            skin.faderCap = loadSkinImage (folder, faderCap.toString(), skin.messages);
    }
    return skin;
}

// Each property is judged by itself: an unknown slot, a missing image name or an image that does
// not load skips that plate and the loop goes on.
void parsePlates (const juce::var& plates, const juce::File& folder, Skin& skin)
{
    auto* object = plates.getDynamicObject();
    if (object == nullptr || !isJsonObject (plates))
        return;

    for (const auto& entry : object->getProperties())
    {
        const auto name = entry.name.toString();
        const auto& value = entry.value;
        if (!isPlateSlot (name))
        {
            skin.messages.add ("plates: unknown slot " + name);
            continue;
        }
        if (!isJsonObject (value) || !value["image"].isString())
        {
            skin.messages.add ("plates/" + name + ": needs an \"image\"");
            continue;
        }

        Plate plate;
        plate.image = loadSkinImage (folder, value["image"].toString(), skin.messages);
        if (!plate.image.isValid())
            continue;

        plate.fit = parseFit (value["fit"], name, skin.messages);
        // Both values must be numbers or the centre stays: [0.25, 1] sets 0.25 and 1, while [0.25]
        // or ["0.25", 1] leaves 0.5 and 0.5.
        if (const auto* focus = value["focus"].getArray();
            focus != nullptr && focus->size() == 2 && isNumber ((*focus)[0]) && isNumber ((*focus)[1]))
        {
            plate.focusX = static_cast<float> (static_cast<double> ((*focus)[0]));
            plate.focusY = static_cast<float> (static_cast<double> ((*focus)[1]));
        }

        if (const auto& overlay = value["overlay"]; isJsonObject (overlay))
        {
            if (const auto colour = parseColour (overlay["color"]))
            {
                plate.overlayColour = *colour;
                const auto& opacity = overlay["opacity"];
                // A colour without a numeric opacity gets 0, the same as having no overlay.
                plate.overlayOpacity = isNumber (opacity) ? static_cast<float> (static_cast<double> (opacity)) : 0.0f;
            }
            else
                skin.messages.add ("plates/" + name + ": bad overlay colour");
        }

        // There are three outcomes: "none" overrides with a null frame, a missing, empty or
        // "default" value sets no override, and other text names the plate's own frame. A named
        // frame that fails to load ends up the same as "none", plus a message.
        if (value.hasProperty ("frame"))
        {
            const auto frameText = value["frame"].toString().trim();
            if (frameText.equalsIgnoreCase ("none"))
                plate.frameOverride = true;
            else if (frameText.isNotEmpty() && !frameText.equalsIgnoreCase ("default"))
            {
                plate.frameOverride = true;
                // With the extension added the name contains a dot, so loadSkinImage() opens that
                // file and does not try a JPEG.
                plate.frame = loadSkinImage (folder, withPngExtension (frameText), skin.messages);
            }
        }

        plate.enabled = true;
        skin.plates[name] = std::move (plate);
    }
}

void parseWordmark (const juce::var& theme, const juce::File& folder, Skin& skin)
{
    // Read before the wordmark itself, so a tint is kept even when the theme names no wordmark or
    // a bad one.
    if (const auto& tint = theme["wordmarkTint"];
        theme.hasProperty ("wordmarkTint") && tint.toString().trim().isNotEmpty())
    {
        if (const auto colour = parseColour (tint))
            skin.wordmarkTint = *colour;
        else
            skin.messages.add ("bad colour for wordmarkTint");
    }

    const auto& wordmark = theme["wordmark"];
    if (!wordmark.isString())
        return;

    const auto text = wordmark.toString();
    // The text check comes before the path is resolved, as in loadSkinImage().
    if (!isSafeRelativePath (text))
    {
        skin.messages.add ("bad wordmark path " + text);
        return;
    }
    const auto file = fileInSkinFolder (folder, text);
    if (!RegularFile::isRegular (file))
    {
        skin.messages.add ("missing wordmark " + text);
        return;
    }
    // The theme's name decides the reader, not the name a link in the folder points at.
    if (folder.getChildFile (text).getFileExtension().equalsIgnoreCase (".svg"))
    {
        // An SVG fills wordmarkDrawable and other types fill wordmarkImage, so at most one of the
        // two is set.
        skin.wordmarkDrawable = WordmarkReader::read (file);
        if (skin.wordmarkDrawable == nullptr)
            skin.messages.add ("unreadable wordmark " + text);
    }
    else
        skin.wordmarkImage = loadImage (file, "wordmark", skin.messages);
}

void readCollectionAndFamily (const juce::var& theme, Skin& skin)
{
    // An empty collection keeps the default "My skins", while an empty family is stored as it is.
    // The cut matches the one in the library's entryFor(), so the picker and the loaded skin
    // agree.
    if (const auto collection = themeText (theme, "collection").substring (0, maxThemeTextLength);
        collection.isNotEmpty())
        skin.collection = collection;
    skin.family = themeText (theme, "family").substring (0, maxThemeTextLength);
}

} // namespace shaper::ui::skin
