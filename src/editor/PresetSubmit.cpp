/*
 * Builds the multipart form body for a preset and posts it on a thread of its own. Sender::run
 * hands the payload to post, which blocks until there is a status or a failure, and then passes
 * the result to the completion. A cancel takes two routes into that thread: an atomic flag, read
 * before connecting and at each upload report, and a StreamHandle that reaches the stream itself.
 * The stream lives on post's stack, so its pointer is set and cleared under the handle's lock.
 */
#include "editor/PresetSubmit.h"
#include "editor/PresetSubmitTimeout.h"

#include <atomic>

namespace shaper::presetsubmit
{

namespace
{
    constexpr int defaultConnectionTimeoutMs = 10000;
    std::atomic<int> connectionTimeout{ defaultConnectionTimeoutMs };

    // Counts UTF-8 bytes, not characters, and leaves out the terminating null: "é" is one
    // character but two bytes, so length() would cut the text short.
    void append (juce::MemoryOutputStream& out, const juce::String& text)
    {
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void appendTextPart (juce::MemoryOutputStream& out, const char* field, const juce::String& value)
    {
        append (out, juce::String ("--") + boundary + "\r\n");
        append (out, juce::String ("Content-Disposition: form-data; name=\"") + field + "\"\r\n");
        // The empty line ends the part's headers; without it the value would be read as another
        // header.
        append (out, "Content-Type: text/plain; charset=utf-8\r\n\r\n");
        append (out, value);
        append (out, "\r\n");
    }

    // Stops an upload at its next progress report once the flag is set.
    struct CancelListener final : juce::WebInputStream::Listener
    {
        explicit CancelListener (const std::atomic<bool>* flag)
            : cancelFlag (flag)
        {
        }

        // Returning false makes JUCE abort the upload. Without a flag it runs to its end.
        bool postDataSendProgress (juce::WebInputStream&, int, int) override
        {
            return cancelFlag == nullptr || !cancelFlag->load();
        }

        const std::atomic<bool>* cancelFlag;
    };
} // namespace

Payload buildPayload (const juce::MemoryBlock& presetBytes, const juce::String& fileName,
                      const juce::String& presetName, const juce::String& note, const juce::String& email,
                      const juce::String& version)
{
    juce::MemoryOutputStream out;
    append (out, juce::String ("--") + boundary + "\r\n");
    // A quote or line break would end the quoted value early, so they are dropped: Lead "A" is
    // sent as Lead A.
    append (out, "Content-Disposition: form-data; name=\"preset\"; filename=\"" +
                     fileName.removeCharacters (juce::StringRef ("\"\r\n")) + "\"\r\n");
    append (out, "Content-Type: application/octet-stream\r\n\r\n");
    out.write (presetBytes.getData(), presetBytes.getSize());
    append (out, "\r\n");
    appendTextPart (out, "name", presetName);
    appendTextPart (out, "note", note);
    appendTextPart (out, "email", email);
    appendTextPart (out, "plugin_version", version);
    append (out, juce::String ("--") + boundary + "--\r\n");

    Payload payload;
    payload.body = out.getMemoryBlock();
    // The header names the bare boundary, while the body lines put two more hyphens in front, so
    // those start with six. The last one also ends in two, which marks the end of the form.
    payload.contentType = juce::String ("multipart/form-data; boundary=") + boundary;
    return payload;
}

int connectionTimeoutMs() noexcept
{
    return connectionTimeout.load();
}

void setConnectionTimeoutMsForTesting (int timeoutMs) noexcept
{
    connectionTimeout.store (timeoutMs);
}

void StreamHandle::cancel()
{
    // Held during the cancel as well, so post has to wait before it can clear the pointer and let
    // the stream go.
    const juce::SpinLock::ScopedLockType held (lock);
    if (stream != nullptr)
        stream->cancel();
}

Result post (const juce::String& endpoint, const Payload& payload, const std::atomic<bool>* cancelFlag,
             StreamHandle* handle)
{
    Result result;
    // Stands for every early return; only a real status replaces it.
    result.text = "no connection";

    juce::WebInputStream stream (juce::URL (endpoint).withPOSTData (payload.body), true);
    stream.withExtraHeaders ("Content-Type: " + payload.contentType + "\r\n")
        .withConnectionTimeout (connectionTimeoutMs())
        .withNumRedirectsToFollow (2);

    if (handle != nullptr)
    {
        const juce::SpinLock::ScopedLockType held (handle->lock);
        handle->stream = &stream;
    }
    // A cancel that came before the stream was reachable must still stop it.
    const bool cancelledEarly = cancelFlag != nullptr && cancelFlag->load();

    CancelListener listener (cancelFlag);
    const bool connected = !cancelledEarly && stream.connect (&listener);
    result.status = stream.getStatusCode();

    if (handle != nullptr)
    {
        // Must happen before post returns and destroys the stream, or a late cancel would reach a
        // dead object.
        const juce::SpinLock::ScopedLockType held (handle->lock);
        handle->stream = nullptr;
    }

    if (!connected || result.status == 0)
        return result;
    // 204 gives ok and an empty text, 404 gives "status 404".
    result.ok = result.status >= 200 && result.status <= 299;
    result.text = result.ok ? juce::String() : "status " + juce::String (result.status);
    return result;
}

Sender::Sender (juce::String endpoint, Payload payloadToSend, std::function<void (const Result&)> onDone)
    : juce::Thread ("QUORVANEL preset send")
    , url (std::move (endpoint))
    , payload (std::move (payloadToSend))
    , completion (std::move (onDone))
{
}

// run uses the members of this object, so the thread has to end before they are destroyed.
Sender::~Sender()
{
    cancelAndStop (12000);
}

void Sender::cancel()
{
    // The flag is set first. post registers its stream and then reads the flag, so a cancel that
    // finds no stream yet is still noticed there.
    cancelled.exchange (true);
    handle.cancel();
}

bool Sender::cancelAndStop (int timeoutMs)
{
    // Comes before stopThread, because run watches the cancel flag and not the thread's own exit
    // signal.
    cancel();
    return stopThread (timeoutMs);
}

void Sender::run()
{
    const auto result = post (url, payload, &cancelled, &handle);
    // Read again after the post, so a cancel that arrives once the answer is in still suppresses
    // the completion.
    if (!cancelled.load() && completion)
        completion (result);
}

} // namespace shaper::presetsubmit
