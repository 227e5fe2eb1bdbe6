/*
 * Tests the sending of a preset to a web service, from the bytes of the form to an editor that
 * closes in mid-send. buildPayload turns the preset and its texts into a multipart body, post
 * sends that body and returns a result, and Sender does the same on its own thread and hands the
 * result to a completion. Loopback servers play the service, so a test can set the status,
 * redirect the request or hold the answer back. The endpoint tests cover how a setting becomes the
 * address. In the threaded tests the order of waiting, cancelling and destroying is what is being
 * tested.
 */
#include "editor/PresetSubmit.h"

#include "editor/EditorFixture.h"
#include "editor/PresetSubmitTimeout.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace shaper::presetsubmit
{
namespace
{
    juce::MemoryBlock bytes (const juce::String& text)
    {
        // The count leaves out the terminating zero, so the block holds the text alone and can be
        // compared byte for byte with a body.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    Payload smallPayload (const juce::String& email = {})
    {
        return buildPayload (bytes ("abc"), "x.quorvanelpreset", "x", {}, email, pluginVersion);
    }

    TEST (PresetSubmitBody, IsTheMultipartLayoutByteForByte)
    {
        // The boundary is spelled out here instead of taken from the code's constant, so a change
        // to that constant shows up as a failure.
        const juce::String b = "----QuorvanelPresetBoundary7MA4YWxkTrZu0gW";
        ASSERT_EQ (b.length(), 42);
        juce::String expected;
        expected << "--" << b << "\r\n"
                 << "Content-Disposition: form-data; name=\"preset\"; filename=\"x.quorvanelpreset\"\r\n"
                 << "Content-Type: application/octet-stream\r\n\r\n"
                 << "abc\r\n";
        // The four text fields come in this fixed order, and an empty note or email still gets its
        // own part with an empty body.
        for (const auto& [field, value] : { std::pair<const char*, const char*>{ "name", "x" },
                                            { "note", "" },
                                            { "email", "" },
                                            { "plugin_version", "0.9.0" } })
            expected << "--" << b << "\r\n"
                     << "Content-Disposition: form-data; name=\"" << field << "\"\r\n"
                     << "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                     << value << "\r\n";
        // The last boundary carries two more dashes at its end, which is how multipart marks the
        // end of the form.
        expected << "--" << b << "--\r\n";

        const auto payload = buildPayload (bytes ("abc"), "x.quorvanelpreset", "x", {}, {}, "0.9.0");
        EXPECT_EQ (payload.body, bytes (expected));
        EXPECT_EQ (payload.contentType, "multipart/form-data; boundary=" + b);
    }

    TEST (PresetSubmitBody, TheFileNameLosesQuotesAndLineBreaksWhileTheNameFieldKeepsThem)
    {
        // The file name stands inside a quoted header value, where a quote or a line break would
        // end it early. The name field is a part's body, where both are plain content. Here the
        // file name loses two quotes and one CR LF pair and becomes "A
        // quotedname.quorvanelpreset".
        const juce::String name = "A \"quoted\"\r\nname";
        const auto body =
            buildPayload (bytes ("p"), name + ".quorvanelpreset", name, "n", "e", "0.9.0").body.toString();
        EXPECT_TRUE (body.contains ("filename=\"A quotedname.quorvanelpreset\"\r\n")) << body;
        EXPECT_TRUE (body.contains ("\r\n\r\n" + name + "\r\n")) << "the name part carries the name unchanged";
    }

    // Lifts the sends' connection time-out for its lifetime.
    class NoConnectionTimeout
    {
    public:
        NoConnectionTimeout()
            : kept (connectionTimeoutMs())
        {
            // The old value is already in kept, since members are initialised before the
            // constructor's body runs. The destructor puts it back even when an ASSERT leaves the
            // test early.
            setConnectionTimeoutMsForTesting (-1);
        }
        ~NoConnectionTimeout() { setConnectionTimeoutMsForTesting (kept); }

        // A copy would restore the time-out a second time, possibly while another test relies on a
        // different value.
        NoConnectionTimeout (const NoConnectionTimeout&) = delete;
        NoConnectionTimeout& operator= (const NoConnectionTimeout&) = delete;

    private:
        const int kept;
    };

    // Requests go to a server on the loopback address only.
    class PresetSubmitPost : public ::testing::Test
    {
    protected:
        test::LoopbackHttpServer server;
        // A second server has its own port and therefore counts as another origin for a redirect.
        test::LoopbackHttpServer otherOrigin;
        // Stays false throughout, so that post runs to its own end; the cancel has a separate
        // test.
        std::atomic<bool> notCancelled{ false };
    };

    TEST_F (PresetSubmitPost, TheStatusDecidesTheResultAndOnlyTheEndpointSeesTheBody)
    {
        ASSERT_TRUE (server.isListening());
        struct Case
        {
            int status;
            bool redirectElsewhere;
            bool ok;
            // A null text means that the wording is not checked, which is the case for both
            // redirects.
            const char* text;
        };
        const Case cases[] = {
            { 200, false, true, "" },       { 204, false, true, "" }, { 500, false, false, "status 500" },
            { 307, false, false, nullptr }, // back to itself
            { 307, true, false, nullptr },  // to another origin
        };
        int index = 0;
        for (const auto& c : cases)
        {
            // A path of its own per case keeps the answers and the recorded requests apart; the
            // first is /case0/api/preset-submit.
            const auto path = "/case" + juce::String (index++) + "/api/preset-submit";
            test::LoopbackHttpServer::Answer answer;
            answer.status = c.status;
            // Status 307 asks a client to repeat the request with the same method and body, so
            // following it would carry the email address along. The redirect counts as a failed
            // send whether it points back or elsewhere.
            if (c.status == 307)
                answer.location = (c.redirectElsewhere ? otherOrigin.origin() : server.origin()) + path;
            server.answer (path, answer);

            const auto result = post (server.origin() + path, smallPayload ("someone@example.org"), &notCancelled);
            EXPECT_EQ (result.ok, c.ok) << c.status;
            if (c.text != nullptr)
            {
                EXPECT_EQ (result.text, c.text) << c.status;
            }
        }

        const auto seen = server.requests();
        ASSERT_FALSE (seen.empty());
        EXPECT_EQ (seen.front().method, "POST");
        EXPECT_EQ (seen.front().path, "/case0/api/preset-submit");
        EXPECT_TRUE (seen.front().headers["content-type"].startsWith ("multipart/form-data; boundary="));
        EXPECT_TRUE (seen.front().body.toString().contains ("someone@example.org"));
        // The other origin may have seen no request at all, and the loop then passes; what it
        // rules out is a body with the address in it.
        for (const auto& request : otherOrigin.requests())
            EXPECT_FALSE (request.body.toString().contains ("someone@example.org"))
                << "the address reached another origin";
    }

    TEST_F (PresetSubmitPost, AClosedPortIsNoConnection)
    {
        int freePort = 0;
        {
            // Port 0 lets the system pick a free port. The inner scope closes the probe again
            // before the send, so nothing is listening on that port when post connects.
            juce::StreamingSocket probe;
            ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
            freePort = probe.getBoundPort();
        }
        const auto result =
            post ("http://127.0.0.1:" + juce::String (freePort) + "/api/preset-submit", smallPayload(), &notCancelled);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.text, "no connection");
    }

    TEST_F (PresetSubmitPost, ACancelStopsASenderWaitingForItsAnswerAndSkipsTheCompletion)
    {
        // Without a connection time-out nothing but the cancel ends the wait for the answer the
        // server holds: the client leaves the hold before the server lets it go. (With one, a
        // request the cancel missed would also end, at libcurl's low-speed abort.)
        const NoConnectionTimeout noTimeout;
        // The third value makes the server hold its answer until release() is called.
        server.answer ("/api/preset-submit", { 200, {}, true });
        // Declared before the sender, because the completion keeps a reference to it and the
        // sender has to go first.
        std::atomic<int> completions{ 0 };
        auto sender = std::make_unique<Sender> (server.origin() + "/api/preset-submit", smallPayload(),
                                                [&completions] (const Result&) { ++completions; });
        sender->startThread();
        // The request must have arrived before the cancel, or the test would cover a sender that
        // never got as far as waiting.
        ASSERT_TRUE (server.waitForRequests (1));

        sender->cancel();
        EXPECT_TRUE (test::waitUntil ([this] { return server.clientLeftAHold(); }))
            << "the request went on after the cancel";
        server.release(); // a request that went on gets its answer and ends
        sender.reset();
        EXPECT_EQ (completions.load(), 0);
    }

    TEST_F (PresetSubmitPost, AFinishedSenderHandsItsResultToTheCompletion)
    {
        // The status and the event outlive the sender, whose completion writes to both by
        // reference. The start value of -1 cannot be mistaken for an HTTP status.
        std::atomic<int> status{ -1 };
        juce::WaitableEvent done;
        Sender sender (server.origin() + "/api/preset-submit", smallPayload(),
                       [&] (const Result& result)
                       {
                           // Stored before the signal, so the waiting test thread reads the new
                           // status once it wakes.
                           status = result.status;
                           done.signal();
                       });
        sender.startThread();
        ASSERT_TRUE (done.wait (20000));
        // No answer was set for this path, so the 200 is what the server replies by default.
        EXPECT_EQ (status.load(), 200);
    }

    TEST (PresetSubmitBody, ItsFixedTextsHaveTheirLengths)
    {
        // Each text is checked twice: its length against a written number, and its presence in a
        // real body. A line break escape counts as two bytes, so the octet-stream header has 14
        // for its name, colon and space, 24 for the type and 4 for two line breaks, 42 in all.
        const struct
        {
            const char* text;
            int bytes;
        } fixedTexts[] = { { boundary, 42 },
                           { "Content-Disposition: form-data; name=\"preset\"; filename=\"", 57 },
                           { "Content-Type: application/octet-stream\r\n\r\n", 42 },
                           { "Content-Disposition: form-data; name=\"", 38 },
                           { "Content-Type: text/plain; charset=utf-8\r\n\r\n", 43 } };
        const auto body = buildPayload (bytes ("abc"), "x", "x", {}, {}, pluginVersion).body.toString();
        for (const auto& fixed : fixedTexts)
        {
            EXPECT_EQ ((int) std::strlen (fixed.text), fixed.bytes) << fixed.text;
            EXPECT_TRUE (body.contains (fixed.text)) << fixed.text;
        }
    }

    // The service address comes from the settings, with the built-in secure one when none is set.
    class PresetSubmitEndpoint : public test::EditorFixture
    {
    };

    TEST_F (PresetSubmitEndpoint, TheSettingNamesTheServiceAndABlankOneLeavesTheBuiltInSecureOne)
    {
        // Read before the loop changes the setting, as this value is what the blank cases are
        // compared with.
        const auto builtIn = ui::PresetBar::presetSubmitEndpoint();
        EXPECT_TRUE (builtIn.startsWith ("https://")) << builtIn;
        EXPECT_TRUE (builtIn.endsWith ("/api/preset-submit")) << builtIn;
        EXPECT_FALSE (builtIn.contains ("127.0.0.1")) << builtIn;

        const struct
        {
            const char* setting;
            const char* endpoint;
        } cases[] = { { "http://127.0.0.1:5", "http://127.0.0.1:5/api/preset-submit" },
                      { "  http://127.0.0.1:5/base//  ", "http://127.0.0.1:5/base/api/preset-submit" },
                      { "   ", nullptr },
                      { "/", nullptr },
                      { "", nullptr } };
        for (const auto& c : cases)
        {
            settings::setString ("presetSubmitUrl", c.setting);
            EXPECT_EQ (ui::PresetBar::presetSubmitEndpoint(),
                       c.endpoint != nullptr ? juce::String (c.endpoint) : builtIn)
                << "'" << c.setting << "'";
        }
    }

    // An editor whose send runs while it closes: the sender's thread, its completion and the
    // editor's teardown meet only through the cancel and the posted outcome.
    class PresetSendThreads : public test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            test::EditorFixture::SetUp();
            setDisplayArea ({}); // no notice windows
        }
    };

    TEST_F (PresetSendThreads, ASendRacingTheEditorsCloseEndsWithoutAnOutcome)
    {
        test::LoopbackHttpServer server;
        ASSERT_TRUE (server.isListening());
        settings::setString ("presetSubmitUrl", server.origin());
        for (int round = 0; round < 6; ++round)
        {
            auto& shown = open();
            shown.presetBar().startPresetSend (smallPayload());
            ASSERT_NE (shown.presetBar().getPresetSender(), nullptr);
            // Closed before the request, while it is answered, or after the answer came.
            if (round % 3 == 1)
                server.waitForRequests ((size_t) (round / 3 + 1));
            // The sender's thread is over here, but whatever it posted has not been delivered yet,
            // so the editor closes between the two.
            if (round % 3 == 2)
                shown.presetBar().getPresetSender()->waitForThreadToExit (20000);
            editor.reset();
            // Delivers what the sender posted after the editor is gone; an outcome that still
            // reached for the editor would do so here.
            test::deliverPosted();
        }
        // An upper bound only, since an editor closed straight after the start may have cancelled
        // before its request went out.
        EXPECT_LE (server.requests().size(), 6u);
    }
} // namespace
} // namespace shaper::presetsubmit
