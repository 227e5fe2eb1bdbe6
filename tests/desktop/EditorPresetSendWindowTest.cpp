/*
 * Drives a real editor window through its dialogs and checks what the user is told against what
 * reached disk or a loopback server. The sending tests point the submit setting at that server,
 * open the dialog with promptSendPreset, press a key in it, then pump messages until the sender
 * has gone and the outcome notice stands in the same dialog slot. Server answers can be held back,
 * which gives the tests a moment while a send is still in flight. The wavetable tests replace the
 * save chooser or hand in a broken file, then read the notice that follows.
 */
#include "DesktopEditor.h"

#include "editor/PresetSubmitTimeout.h"
#include "parts/WavetableExchange.h"
#include "support/FreshTempFolder.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "ui/help/TooltipTable.h"

#include <stdlib.h>

namespace shaper::test
{
namespace
{
    // Null when nothing is open and also when the open dialog is no AlertWindow, so the tests
    // assert on the result before they read a name or text from it.
    juce::AlertWindow* openDialogOf (ShaperAudioProcessorEditor& editor)
    {
        return dynamic_cast<juce::AlertWindow*> (editor.dialogs().getOpenDialog());
    }

    bool anyAlertWindowOnTheDesktop()
    {
        // Looks through the desktop's windows instead of asking an editor, so it still works once
        // the editor has been destroyed.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
                return true;
        return false;
    }

    // An editor on a real display that sends its presets to a server on the loopback address.
    class EditorPresetSendWindow : public DesktopEditor
    {
    protected:
        void beforeOpen() override { pointAt ("/first"); }

        void afterEditorGone() override
        {
            // Messages already posted run first; then release lets go any answer that a test left
            // held.
            deliverPosted();
            server.release();
        }

        // The prefix starts with a slash and the endpoint adds its own path behind it: "/first"
        // becomes the server's origin plus "/first/api/preset-submit".
        void pointAt (const juce::String& prefix) { settings::setString ("presetSubmitUrl", server.origin() + prefix); }

        juce::AlertWindow* dialog() const { return openDialogOf (*editor); }

        /** Opens the send dialog, types the e-mail address and the note and sends. */
        void send (const juce::String& email = {}, const juce::String& note = {})
        {
            editor->presetBar().promptSendPreset();
            // A fatal assertion in a helper only returns from the helper. The calling test goes
            // on, so a failure here can be followed by further ones from outcome().
            ASSERT_NE (dialog(), nullptr);
            // promptSendPreset may open a notice titled "Send preset" instead, when a send is
            // running or the preset can't be prepared. The title tells the two apart before the
            // text fields are used.
            ASSERT_EQ (dialog()->getName(), "Send preset to Harrow Teland");
            dialog()->getTextEditor ("email")->setText (email);
            dialog()->getTextEditor ("note")->setText (note);
            // Follows this one window and turns null when it is deleted. Waiting for dialog() to
            // become null would be unreliable, because the outcome notice may already have taken
            // its place.
            juce::Component::SafePointer<juce::Component> shown (dialog());
            // Called through Component, where keyPressed is public; the virtual call still reaches
            // the dialog's own handler.
            EXPECT_TRUE (
                static_cast<juce::Component*> (dialog())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            ASSERT_TRUE (deliverUntil ([&shown] { return shown == nullptr; }));
        }

        /** The outcome notice once the sender has finished. */
        std::pair<juce::String, juce::String> outcome()
        {
            // Both conditions are needed: the dialog slot is empty while a send runs, and a notice
            // that was open before the send ended would satisfy the second condition alone.
            EXPECT_TRUE (deliverUntil (
                [this] { return editor->presetBar().getPresetSender() == nullptr && dialog() != nullptr; }));
            // The expectation above doesn't stop the test, so after a time-out an empty pair is
            // returned. The caller's comparison then fails without a null dialog being read.
            if (dialog() == nullptr)
                return {};
            return { dialog()->getName(), dialog()->getDescription() };
        }

        LoopbackHttpServer server;
        // The target of the redirect that leaves the configured origin; its request list shows
        // what followed the redirect there.
        LoopbackHttpServer otherOrigin;
    };

    // The dash is written as its three UTF-8 bytes and wrapped in CharPointer_UTF8, since a plain
    // char literal given to juce::String is expected to be ASCII.
    const juce::String sentText = juce::CharPointer_UTF8 ("Sent \xe2\x80\x94 thank you");
    const juce::String failedText =
        juce::CharPointer_UTF8 ("Couldn't send \xe2\x80\x94 check your connection, or use Export and email it to us");

    TEST_F (EditorPresetSendWindow, TheDialogSaysWhatIsSentAndCarriesTheUntitledPresetToTheEndpoint)
    {
        ASSERT_TRUE (server.isListening());
        EXPECT_EQ (ui::PresetBar::presetSubmitEndpoint(), server.origin() + "/first/api/preset-submit");
        // Sizes are shown in units of 1024 bytes: 1536 / 1024 gives 1.5 KB.
        EXPECT_TRUE (ui::PresetBar::sendDialogMessage ("P", 1536).startsWith ("Preset: P  (1.5 KB)\n\n"));

        // Prepared here separately so that its size can be used below to build the exact text the
        // dialog should show.
        const auto prepared = editor->presetBar().preparePresetBytes();
        EXPECT_EQ (prepared.name, "Untitled preset");
        EXPECT_EQ (prepared.fileName, "Untitled preset.quorvanelpreset");
        ASSERT_GT (prepared.bytes.getSize(), 0u);

        editor->presetBar().promptSendPreset();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getDescription(),
                   ui::PresetBar::sendDialogMessage ("Untitled preset", prepared.bytes.getSize()));
        for (const auto& [field, label] :
             { std::pair<const char*, const char*>{ "note", "Note (optional)" }, { "email", "Your email (optional)" } })
        {
            ASSERT_NE (dialog()->getTextEditor (field), nullptr) << field;
            EXPECT_TRUE (dialog()->getTextEditorContents (field).isEmpty()) << field;
        }
        juce::StringArray tips;
        // Only text buttons are collected, in child order, so the comparison also fixes SEND
        // before CANCEL and fails if a third button appears.
        for (auto* child : dialog()->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                tips.add (button->getButtonText() + "=" + button->getTooltip());
        EXPECT_EQ (tips, juce::StringArray ("SEND=" + ui::tooltipText ("presetSend.tooltip"),
                                            "CANCEL=" + ui::tooltipText ("presetSendCancel.tooltip")));

        // The dialog is a window of its own, and a tooltip window shows the tips of its own window
        // only: the dialog carries one, so that SEND's tip shows there (the framework then shows it
        // for the component under the pointer once the delay has passed).
        juce::TooltipWindow* dialogTips = nullptr;
        for (auto* child : dialog()->getChildren())
            if (auto* tipWindow = dynamic_cast<juce::TooltipWindow*> (child))
                dialogTips = tipWindow;
        // Checked first because two missing peers would compare equal and make the later peer
        // comparison meaningless.
        ASSERT_NE (dialog()->getPeer(), nullptr);
        EXPECT_NE (dialog()->getPeer(), editor->getTooltipWindow().getPeer())
            << "the editor's tooltip window does not serve the dialog's window";
        ASSERT_NE (dialogTips, nullptr);
        EXPECT_EQ (dialogTips->getPeer(), dialog()->getPeer());

        // CANCEL sends nothing.
        EXPECT_TRUE (static_cast<juce::Component*> (dialog())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // The dialog goes away through the message loop, so messages have to be delivered before
        // its absence can be tested.
        ASSERT_TRUE (deliverUntil ([this] { return dialog() == nullptr; }));
        EXPECT_EQ (editor->presetBar().getPresetSender(), nullptr);

        // The blanks around both values are deliberate: the body checked below must hold them
        // trimmed.
        send ("  someone@example.org ", "  warm  ");
        EXPECT_EQ (outcome(), std::make_pair (juce::String ("Preset sent"), sentText));
        const auto seen = server.requests();
        // The server has been recording since the fixture was set up, so a count of one also
        // proves that the cancelled dialog sent nothing.
        ASSERT_EQ (seen.size(), 1u);
        EXPECT_EQ (seen[0].method, "POST");
        EXPECT_EQ (seen[0].path, "/first/api/preset-submit");
        // Searched as bytes: the preset file part holds zero bytes.
        const std::string body (static_cast<const char*> (seen[0].body.getData()), seen[0].body.getSize());
        // Each pattern for a text field runs from its name through the headers and blank line to
        // the closing line break. The value is thereby matched whole: "  warm  " left untrimmed
        // would not match.
        const auto contains = [&body] (const char* text) { return body.find (text) != std::string::npos; };
        EXPECT_TRUE (contains ("filename=\"Untitled preset.quorvanelpreset\"\r\n"));
        EXPECT_TRUE (contains ("name=\"name\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nUntitled preset\r\n"));
        EXPECT_TRUE (contains ("name=\"note\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nwarm\r\n"));
        EXPECT_TRUE (
            contains ("name=\"email\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nsomeone@example.org\r\n"));
        EXPECT_TRUE (contains ("name=\"plugin_version\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n0.9.0\r\n"));
    }

    TEST_F (EditorPresetSendWindow, TheServersAnswerDecidesTheNoticeAndTheAddressReachesOnlyTheEndpoint)
    {
        int freePort = 0;
        {
            juce::StreamingSocket probe;
            // Port 0 asks the system for a free port. The probe closes at the end of this block,
            // which leaves a port number where nothing listens and a connection is refused.
            ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
            freePort = probe.getBoundPort();
        }
        struct Case
        {
            int status;   // 0: a closed port
            int redirect; // 0 none, 1 to itself, 2 to the other origin
            bool sent;
        };
        // Any 2xx tried here counts as sent, so 204 passes as 200 does. A 307 asks the client to
        // repeat the POST with its body, so following one would carry the e-mail address along;
        // both redirect cases must end in the failure notice.
        const Case cases[] = { { 200, 0, true }, { 204, 0, true },  { 500, 0, false },
                               { 0, 0, false },  { 307, 1, false }, { 307, 2, false } };
        int index = 0;
        for (const auto& c : cases)
        {
            // Each case gets a path of its own, such as "/case0/api/preset-submit", so an answer
            // registered for an earlier case can't serve a later one.
            const auto prefix = "/case" + juce::String (index++);
            const auto path = prefix + "/api/preset-submit";
            LoopbackHttpServer::Answer answer;
            answer.status = c.status;
            // For the last case the location is the other server plus "/case5/api/preset-submit";
            // for the one before it, the very path that was requested, which would loop if
            // followed.
            if (c.redirect != 0)
                answer.location = (c.redirect == 2 ? otherOrigin.origin() : server.origin()) + path;
            // Also registered for the closed-port case, where it has no effect because the setting
            // then points away from this server.
            server.answer (path, answer);
            if (c.status == 0)
                settings::setString ("presetSubmitUrl", "http://127.0.0.1:" + juce::String (freePort) + prefix);
            else
                pointAt (prefix);

            send ("someone@example.org");
            const auto shown = outcome();
            EXPECT_EQ (shown.first, c.sent ? "Preset sent" : "Send failed") << c.status << " " << c.redirect;
            EXPECT_EQ (shown.second, c.sent ? sentText : failedText) << c.status;
        }

        for (const auto& request : server.requests())
            EXPECT_TRUE (request.path.endsWith ("/api/preset-submit")) << request.path;
        // The rule tested is that the address is absent from the bodies, not that no request
        // arrives; an empty list passes too.
        for (const auto& request : otherOrigin.requests())
            EXPECT_EQ (std::string (static_cast<const char*> (request.body.getData()), request.body.getSize())
                           .find ("someone@example.org"),
                       std::string::npos)
                << "the address reached another origin";
    }

    TEST_F (EditorPresetSendWindow, ASecondSendWaitsForTheFirstWhoseOutcomeDeletesItsSender)
    {
        // The third value makes the server keep the request open until release() is called.
        server.answer ("/first/api/preset-submit", { 200, {}, true });
        send();
        // Once the request has arrived the send is certainly under way, so the second prompt can't
        // slip in before it or after it.
        ASSERT_TRUE (server.waitForRequests (1));
        ASSERT_NE (editor->presetBar().getPresetSender(), nullptr);

        editor->presetBar().promptSendPreset();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Send preset");
        EXPECT_EQ (dialog()->getDescription(), "A preset is still being sent. Try again in a moment.");

        server.release();
        // The busy notice is still open, so outcome() really waits for the sender alone here. The
        // comparison shows that the result has replaced that notice by the time the sender is
        // gone.
        EXPECT_EQ (outcome(), std::make_pair (juce::String ("Preset sent"), sentText));
        EXPECT_EQ (editor->presetBar().getPresetSender(), nullptr);
        EXPECT_EQ (server.requests().size(), 1u);
    }

    TEST_F (EditorPresetSendWindow, ClosingTheEditorMidSendCancelsItAndShowsNothing)
    {
        // Without a connection time-out nothing but the connection's own cancel ends the request
        // the server holds: a close that waited for the request would never return (the run's
        // time-out ends such a test). With one it would hold a host's message thread until
        // libcurl's low-speed abort.
        struct NoConnectionTimeout
        {
            NoConnectionTimeout() { presetsubmit::setConnectionTimeoutMsForTesting (-1); }
            // Restored in a destructor so that a fatal assertion, which returns early from the
            // test, can't leave later tests without a time-out.
            ~NoConnectionTimeout() { presetsubmit::setConnectionTimeoutMsForTesting (10000); }
        } const noTimeout;
        server.answer ("/first/api/preset-submit", { 200, {}, true });
        send();
        ASSERT_TRUE (server.waitForRequests (1));

        // The request is still held at this point, so the destructor has to end the send by
        // itself.
        editor.reset();
        // Gives anything the send had posted its chance to run, so the check that follows would
        // catch a late notice.
        deliverPosted();
        EXPECT_FALSE (anyAlertWindowOnTheDesktop()) << "no outcome after the editor closed";
        // The hold hasn't been released yet, so the server can only see this because the client
        // closed its side.
        EXPECT_TRUE (deliverUntil ([this] { return server.clientLeftAHold(); })) << "the connection was closed";
    }

    // The temporary folder a send writes its preset into.
    class EditorPresetSendTemp : public EditorPresetSendWindow
    {
    protected:
        void beforeOpen() override
        {
            // The base step sets the submit address; without this call the sends would not go to
            // the test server.
            EditorPresetSendWindow::beforeOpen();
            const char* kept = getenv ("TMPDIR");
            hadTmp = kept != nullptr;
            // Copied at once, because the pointer from getenv may become invalid when the variable
            // is changed. The separate flag keeps an unset variable apart from one set to an empty
            // string.
            oldTmp = kept != nullptr ? kept : "";
            temp = makeFreshTempFolder ("preset-send-temp");
        }

        void afterEditorGone() override
        {
            // The base teardown comes first, so pending messages run while the temporary folder
            // and its variable are still in place.
            EditorPresetSendWindow::afterEditorGone();
            if (hadTmp)
                setenv ("TMPDIR", oldTmp.toRawUTF8(), 1);
            else
                unsetenv ("TMPDIR");
            temp.deleteRecursively();
        }

        juce::File temp;
        juce::String oldTmp;
        bool hadTmp = false;
    };

    TEST_F (EditorPresetSendTemp, NoSendFolderOutlivesASendAndAnUnwritableOneRefusesIt)
    {
        setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
        // Proves that the changed variable is really picked up. Otherwise the folder would stay
        // empty whatever a send left behind, and the check below would prove nothing.
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::tempDirectory), temp);
        send();
        EXPECT_EQ (outcome().first, "Preset sent");
        EXPECT_EQ (temp.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0)
            << "nothing of the send is left";

        // A plain file named as the temporary folder makes creating anything beneath it fail
        // without relying on permissions, which a privileged user would bypass.
        const auto file = temp.getChildFile ("not-a-folder");
        ASSERT_TRUE (file.replaceWithText ("x"));
        setenv ("TMPDIR", file.getFullPathName().toRawUTF8(), 1);
        editor->presetBar().promptSendPreset();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Send preset");
        EXPECT_EQ (dialog()->getDescription(), "Couldn't prepare the preset. Use Export and email it to us.");
        // Still the one request from the first send: the refused one never reached the server.
        EXPECT_EQ (server.requests().size(), 1u);
        EXPECT_EQ (editor->presetBar().getPresetSender(), nullptr);
    }

    // The notices of the wavetable import and export.
    class EditorWavetableNoticeWindow : public DesktopEditor
    {
    protected:
        void beforeOpen() override { folder = makeFreshTempFolder ("wavetable-notices"); }
        void afterEditorGone() override { folder.deleteRecursively(); }

        void chooseToSave (const juce::File& chosen)
        {
            // The replacement chooser answers immediately, within the call. It holds the file by
            // value because it stays installed after this function returns, until the next call
            // replaces it.
            editor->dialogs().setSaveChooser ([chosen] (const juce::String&, const juce::File&, const juce::String&,
                                                        std::function<void (const juce::File&)> done)
                                              { done (chosen); });
        }

        juce::AlertWindow* dialog() const { return openDialogOf (*editor); }

        juce::File folder;
    };

    TEST_F (EditorWavetableNoticeWindow, AnExportNamesTheFileAndItsFramesAndARefusedWriteSaysSo)
    {
        chooseToSave (folder.getChildFile ("curve.wav"));
        editor->padPanel().wavetableExportToFile (64);
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Wavetable exported");
        EXPECT_EQ (dialog()->getDescription(),
                   "curve.wav\n\n64 frames of 2048 samples, 32-bit float.\nAny wavetable synth will read it as a wave "
                   "and play your curve; QUORVANEL reads it back bit for bit.");
        EXPECT_TRUE (folder.getChildFile ("curve.wav").existsAsFile());

        // A folder already sitting at the chosen path makes the write fail. The closing check that
        // it is still a folder shows the export didn't replace it.
        const auto occupied = folder.getChildFile ("t.wav");
        ASSERT_TRUE (occupied.createDirectory());
        chooseToSave (occupied);
        editor->padPanel().wavetableExportToFile (16);
        ASSERT_NE (dialog(), nullptr);
        // The success notice from the first export may still be open, so the title is what shows
        // that a new notice came up.
        EXPECT_EQ (dialog()->getName(), "Export failed");
        EXPECT_EQ (dialog()->getDescription(), "the file could not be written");
        EXPECT_TRUE (occupied.isDirectory());
    }

    TEST_F (EditorWavetableNoticeWindow, ARefusedImportShowsItsReason)
    {
        // Begins with the RIFF tag but has no valid wave content behind it, so the refusal has to
        // come from reading the file, not from a missing one.
        const auto broken = folder.getChildFile ("broken.wav");
        ASSERT_TRUE (broken.replaceWithText ("RIFF but not a wave"));
        wt::ImportReport report;
        // The same import is run directly first to learn its reason; 0 would mean success. The
        // panel must then show exactly that reason, so this test needs no wording of its own.
        const int code = wt::importWavetable (*processor, editor->getEditorState().editedStage(),
                                              editor->padPanel().wavetableImportRequest (broken), report);
        ASSERT_NE (code, 0);
        // The report's own message wins, and the general text for the code is used only when that
        // message is empty.
        const auto reason = report.message.isNotEmpty() ? report.message : juce::String (wt::wavErrorText (code));

        EXPECT_FALSE (editor->padPanel().importWavetableFile (broken));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Import failed");
        EXPECT_EQ (dialog()->getDescription(), reason);
        // A refused import must not open the frame editor either.
        EXPECT_FALSE (editor->curvePanel().area().getFrameGridEditor()->isEditorOpen());
    }

} // namespace
} // namespace shaper::test
