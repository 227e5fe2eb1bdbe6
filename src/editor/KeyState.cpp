#include "editor/KeyState.h"

namespace shaper::ui
{
namespace
{
    constexpr juce::juce_wchar escapeCharacter = 27;
    // The key code used when the layout maps no key to the Escape character.
    constexpr int fallbackEscapeKeyCode = 27;

    // One flag for the process: the editors, pop-ups and pickers all poll the same Escape.
    bool escapeSeenUp = false;

    KeyStateSource& installedSource()
    {
        static KeyStateSource source;
        return source;
    }

    int layoutKeyCodeFor (juce::juce_wchar character)
    {
        if (const auto& custom = installedSource().keyCodeFor)
            return custom (character);
        // The framework names one key code per platform for the Escape key.
        return character == escapeCharacter ? juce::KeyPress::escapeKey : -1;
    }

    bool keyDown (int keyCode)
    {
        if (const auto& custom = installedSource().isKeyDown)
            return custom (keyCode);
        return juce::KeyPress::isKeyCurrentlyDown (keyCode);
    }

    juce::ModifierKeys currentModifiers()
    {
        if (const auto& custom = installedSource().modifiers)
            return custom();
        return juce::ModifierKeys::getCurrentModifiersRealtime();
    }
} // namespace

void setKeyStateSource (KeyStateSource source)
{
    installedSource() = std::move (source);
}

int escapeKeyCode()
{
    const int mapped = layoutKeyCodeFor (escapeCharacter);
    return mapped >= 0 ? mapped : fallbackEscapeKeyCode;
}

bool escapePressed()
{
    if (!keyDown (escapeKeyCode()))
    {
        escapeSeenUp = true;
        return false;
    }
    return escapeSeenUp;
}

void PopupEscape::popupOpened()
{
    heldSinceOpen = keyDown (escapeKeyCode());
}

bool PopupEscape::pressed()
{
    if (!keyDown (escapeKeyCode()))
        heldSinceOpen = false;
    // Polled every frame either way, so the shared latch keeps seeing the key go up.
    const bool fresh = escapePressed();
    return fresh && !heldSinceOpen;
}

void clearEscapeLatch() noexcept
{
    escapeSeenUp = false;
}

void armEscapeLatch() noexcept
{
    escapeSeenUp = true;
}

bool altHeld()
{
    return currentModifiers().isAltDown();
}

juce::ModifierKeys modifiersNow()
{
    return currentModifiers();
}

bool isKeyDownNow (int keyCode)
{
    return keyDown (keyCode);
}

juce::Component* componentUnderPointer()
{
    if (const auto& custom = installedSource().componentUnderPointer)
        return custom();
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

juce::Point<int> pointerOnScreen()
{
    if (const auto& custom = installedSource().pointerOnScreen)
        return custom();
    return juce::Desktop::getMousePosition();
}

int drawKeyCode()
{
    const int mapped = layoutKeyCodeFor ('B');
    return mapped >= 0 ? mapped : (int) 'B';
}

namespace
{
    // The double-click time the framework had before a pop-up's closing press broke the chain; 0
    // while the chain is whole. Message thread only, like every mouse event.
    int keptDoubleClickMs = 0;

    void mendClickChain()
    {
        if (keptDoubleClickMs <= 0)
            return;
        juce::MouseEvent::setDoubleClickTimeout (keptDoubleClickMs);
        keptDoubleClickMs = 0;
    }

    // Hears every release while the chain is broken and mends it at the release of a press made
    // after the closing one; never deleted, so that no release can reach a destroyed listener.
    struct ChainMender final : juce::MouseListener
    {
        int closingPress = 0;

        void mouseUp (const juce::MouseEvent&) override
        {
            if (juce::Desktop::getInstance().getMouseButtonClickCounter() == closingPress)
                return;
            juce::Desktop::getInstance().removeGlobalMouseListener (this);
            mendClickChain();
        }
    };

    ChainMender& chainMender()
    {
        static auto* mender = new ChainMender();
        return *mender;
    }
} // namespace

void breakClickChain()
{
    // Nothing to count once the message loop is gone (a pop-up closed while the program ends).
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    auto& desktop = juce::Desktop::getInstance();
    auto& mender = chainMender();
    mender.closingPress = desktop.getMouseButtonClickCounter();
    if (keptDoubleClickMs > 0)
        return;
    keptDoubleClickMs = juce::MouseEvent::getDoubleClickTimeout();
    juce::MouseEvent::setDoubleClickTimeout (0);
    desktop.addGlobalMouseListener (&mender);
}

} // namespace shaper::ui
