/*
 * A background thread accepts a client, reads its headers and body, records the request, picks the
 * answer set for its path and writes a response without a body. The test thread sets answers,
 * waits for requests and takes copies of them; one lock guards the answers and the records that
 * both threads use. An answer must be set before its request has been read, since it is looked up
 * at the moment of recording. A held connection occupies the thread, so further clients wait until
 * it ends.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace shaper::test
{

// A tiny HTTP server on 127.0.0.1 (a free port), one connection at a time, for tests that must show
// what a request carried without anything leaving the machine. It records each request and
// answers by path: a status, an optional Location, or a hold that keeps the connection open
// without an answer until release() or the server's end. Started by its constructor.
class LoopbackHttpServer final : private juce::Thread
{
public:
    struct Answer
    {
        int status = 200;
        juce::String location;
        bool hold = false;
    };

    struct Request
    {
        juce::String method;
        juce::String path;
        juce::StringPairArray headers; // names in lower case
        juce::MemoryBlock body;
    };

    LoopbackHttpServer()
        : juce::Thread ("loopback http")
    {
        // Port 0 lets the system pick a free one. The listener opens before the thread starts, so
        // the port is known once the constructor returns.
        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackHttpServer() override
    {
        // The exit flag goes up before the event is signalled, so a held connection that wakes
        // sees the flag and ends without an answer.
        signalThreadShouldExit();
        released.signal();
        listener.close();
        stopThread (10000);
    }

    bool isListening() const noexcept { return listening; }
    int port() const { return listener.getBoundPort(); }
    juce::String origin() const { return "http://127.0.0.1:" + juce::String (port()); }

    void answer (const juce::String& path, Answer what)
    {
        const juce::ScopedLock held (lock);
        answers[path] = std::move (what);
    }

    std::vector<Request> requests() const
    {
        const juce::ScopedLock held (lock);
        return recorded;
    }

    /** Waits until the count of requests read reaches n (false after the time-out). */
    bool waitForRequests (size_t n, int timeoutMs = 20000)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            {
                const juce::ScopedLock held (lock);
                if (recorded.size() >= n)
                    return true;
            }
            if (juce::Time::getMillisecondCounter() > until)
                return false;
            // Capped at 100 ms so that the count and the time-out are checked again even without a
            // signal.
            requestArrived.wait (100);
        }
    }

    /** Lets every held connection have its answer. */
    void release() { released.signal(); }

    /** Whether the client closed a held connection before it was released. */
    bool clientLeftAHold() const noexcept { return leftHold.load(); }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            // The short wait brings the loop back to the exit check while no client connects.
            if (listener.waitUntilReady (true, 50) != 1)
                continue;
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr)
                serve (*client);
        }
    }

    // Appends one read of at most 4096 bytes. Gives false after 200 waits of 50 ms, about 10
    // seconds of silence, and also when the peer closes, the socket fails or the thread must exit.
    bool readSome (juce::StreamingSocket& client, juce::MemoryBlock& into)
    {
        for (int waits = 0; waits < 200 && !threadShouldExit(); ++waits)
        {
            const int ready = client.waitUntilReady (true, 50);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            char buffer[4096];
            const int got = client.read (buffer, (int) sizeof (buffer), false);
            if (got <= 0)
                return false;
            into.append (buffer, (size_t) got);
            return true;
        }
        return false;
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock data;
        int headerEnd = -1;
        while (headerEnd < 0)
        {
            if (!readSome (client, data))
                return;
            headerEnd = data.toString().indexOf ("\r\n\r\n");
        }

        Request request;
        juce::StringArray lines;
        // The second argument is a set of break characters, not one separator, so each CRLF leaves
        // an empty token that has to be removed.
        lines.addTokens (data.toString().substring (0, headerEnd), "\r\n", {});
        lines.removeEmptyStrings();
        const auto first = juce::StringArray::fromTokens (lines[0], " ", {});
        request.method = first[0];
        request.path = first[1];
        // Splits at the first colon only, so "X-Key: a:b" is stored as x-key with the value a:b. A
        // repeated name keeps its last value.
        for (int i = 1; i < lines.size(); ++i)
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

        // A client that sends this header may keep its body back until the interim reply arrives,
        // so the reply goes out before the body is read.
        if (request.headers["expect"].equalsIgnoreCase ("100-continue"))
            write (client, "HTTP/1.1 100 Continue\r\n\r\n");

        const auto length = (size_t) request.headers["content-length"].getLargeIntValue();
        const auto bodyStart = (size_t) headerEnd + 4;
        // The reads for the headers may already have brought in part of the body. If the rest
        // never comes, the request is still recorded with the bytes that did.
        while (data.getSize() - bodyStart < length)
            if (!readSome (client, data))
                break;
        request.body.append (static_cast<const char*> (data.getData()) + bodyStart,
                             std::min (length, data.getSize() - bodyStart));

        Answer reply;
        {
            const juce::ScopedLock held (lock);
            if (auto found = answers.find (request.path); found != answers.end())
                reply = found->second;
            // Recorded before any hold, so waitForRequests() can return while the connection is
            // still open and unanswered.
            recorded.push_back (request);
        }
        requestArrived.signal();

        if (reply.hold)
        {
            while (!threadShouldExit() && !released.wait (50))
                if (client.waitUntilReady (true, 0) == 1)
                {
                    char probe;
                    // A readable socket that yields no bytes means the client has closed; a byte
                    // that does arrive is dropped and the hold goes on.
                    if (client.read (&probe, 1, false) <= 0)
                    {
                        leftHold = true;
                        return;
                    }
                }
            if (threadShouldExit())
                return;
        }

        juce::String head =
            "HTTP/1.1 " + juce::String (reply.status) + " Answer\r\nContent-Length: 0\r\nConnection: close\r\n";
        if (reply.location.isNotEmpty())
            head << "Location: " << reply.location << "\r\n";
        write (client, head + "\r\n");
    }

    static void write (juce::StreamingSocket& client, const juce::String& text)
    {
        client.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    juce::StreamingSocket listener;
    bool listening = false;
    juce::CriticalSection lock;
    std::map<juce::String, Answer> answers;
    std::vector<Request> recorded;
    juce::WaitableEvent requestArrived;
    // Manual reset: once signalled it stays so, and later holds are answered at once.
    juce::WaitableEvent released{ true };
    std::atomic<bool> leftHold{ false };
};

} // namespace shaper::test
