#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace shaper::presetsubmit
{

/** A complete multipart request body and its Content-Type value. */
struct Payload
{
    juce::MemoryBlock body;
    juce::String contentType;
};

/** How a request ended: ok for a status from 200 to 299; text empty on success, "status N" for any
    other status, "no connection" when no response stream was obtained. */
struct Result
{
    bool ok = false;
    int status = 0;
    juce::String text;
};

/** The multipart boundary, 42 bytes. */
inline constexpr const char* boundary = "----QuorvanelPresetBoundary7MA4YWxkTrZu0gW";

/** The version the service is told. */
inline constexpr const char* pluginVersion = "0.9.0";

/** The request body: the preset file part (its file name without double quotes, carriage returns
    or line feeds), then the text parts "name", "note", "email" and "plugin_version" as given. Pure. */
Payload buildPayload (const juce::MemoryBlock& presetBytes, const juce::String& fileName,
                      const juce::String& presetName, const juce::String& note, const juce::String& email,
                      const juce::String& version);

/** Where a running request's stream can be reached from another thread, so a cancel can abort the
    connection itself: JUCE's curl back end reports progress only while uploading, so a flag alone
    would not stop a request waiting for its answer. */
class StreamHandle
{
public:
    /** Aborts the registered stream, if any. Any thread. */
    void cancel();

private:
    friend Result post (const juce::String&, const Payload&, const std::atomic<bool>*, StreamHandle*);
    juce::SpinLock lock;
    juce::WebInputStream* stream = nullptr;
};

/** One blocking POST of the payload to the endpoint (10 s connection time-out, at most 2
    redirects); the response body is never read. The cancel flag stops an upload at its next
    progress report; the handle, when given, lets a cancel abort the connection. Runs on the
    sending thread. */
Result post (const juce::String& endpoint, const Payload& payload, const std::atomic<bool>* cancelFlag,
             StreamHandle* handle = nullptr);

/** The short-lived thread of one send: posts, then hands the result to the completion on this
    thread unless cancelled. Destroying it cancels the request and joins the thread. */
class Sender final : public juce::Thread
{
public:
    Sender (juce::String endpoint, Payload payloadToSend, std::function<void (const Result&)> onDone);
    ~Sender() override;

    /** Sets the cancel flag and aborts the connection; the completion is then skipped. Message thread. */
    void cancel();

    /** Cancels, then waits at most timeoutMs for the thread. Message thread. */
    bool cancelAndStop (int timeoutMs);

    void run() override;

private:
    std::atomic<bool> cancelled{ false };
    const juce::String url;
    const Payload payload;
    const std::function<void (const Result&)> completion;
    StreamHandle handle;
};

} // namespace shaper::presetsubmit
