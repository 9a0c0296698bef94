// The dictation's desktop back ends on the test desktop: the shortcut pressed in
// another application, the paste into a GTK editor and a terminal under two
// keyboard layouts, the microphone hearing what is played into the room, and
// the dictated words kept out of the journal all the way.
#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/PulseMicrophone.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/X11GlobalShortcut.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "Support/SilentClipboardOwner.h"
#include "Support/StepConverter.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/Dictation/ChunkedRecordingManager.h"
#include "TessivarCore/Dictation/ChunkedRecordingSink.h"
#include "TessivarCore/Dictation/OrvantaError.h"
#include "TessivarCore/Dictation/OrvantaSpeechRecognition.h"
#include "TessivarCore/Dictation/ResamplingSampleConverter.h"
#include "TessivarCore/Dictation/TextPaster.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <fstream>
#include <numeric>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using platform::KeyCombination;
using platform::Modifier;

// Skipping in SetUp keeps the test body from running, so machines without the test desktop report
// a skip and not a failure.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
    }
};

// --- The global shortcut -------------------------------------------------------

using GlobalShortcutOnTheDesktop = DesktopTest;

TEST_F(GlobalShortcutOnTheDesktop, FiresFromAnotherApplicationWhateverTheLocksAndOnlyOncePerHold)
{
    StartedPrograms programs;
    programs.start("xterm", {});
    focusWindow(waitForWindow("XTerm"));

    platform::X11GlobalShortcut shortcut;
    int presses = 0;
    // The order is the preference: the first combination that can be had wins, and the second is
    // the fallback when Alt+Space is taken.
    const std::array<KeyCombination, 2> candidates { { { "space", platform::modifiers({ Modifier::alt }) },
        { "space", platform::modifiers({ Modifier::control, Modifier::alt }) } } };
    // Openbox keeps Alt+Space for its window menu; without a window manager it is free.
    const bool openbox = windowManager() == "openbox";
    const std::string expected = openbox ? "Ctrl+Alt+Space" : "Alt+Space";
    // Asked before anything is bound, so the answer rests on what other programs hold at that
    // moment.
    const auto available = shortcut.firstAvailable(candidates);
    ASSERT_TRUE(available);
    EXPECT_EQ(available->description(), expected) << "before binding";
    const auto bound = shortcut.bind(candidates, [&] { ++presses; });
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->description(), expected);
    // Asking again must not give up the binding: the presses below still arrive.
    EXPECT_EQ(shortcut.firstAvailable(candidates), bound);
    const QString keys = openbox ? "ctrl+alt+space" : "alt+space";

    run("xdotool", { "key", keys });
    EXPECT_TRUE(spinUntil([&] { return presses == 1; }));

    // X11 reports the locks as modifier bits, and a key grab matches an exact set of modifiers, so
    // a grab for the bare combination alone would miss presses made with a lock on. Each lock is
    // switched on, tried and switched off again.
    for (const QString lock : { "Caps_Lock", "Num_Lock" }) {
        run("xdotool", { "key", lock });
        // Counting from here and not from zero ties the expected press to this lock alone.
        const int before = presses;
        run("xdotool", { "key", keys });
        EXPECT_TRUE(spinUntil([&] { return presses == before + 1; })) << lock.toStdString();
        run("xdotool", { "key", lock });
    }

    const int beforeHold = presses;
    run("xdotool", { "keydown", keys });
    // Long enough for the keyboard's auto-repeat to set in. The shorter wait after the release
    // catches presses that arrive late.
    spinFor(1200ms);
    run("xdotool", { "keyup", keys });
    spinFor(300ms);
    EXPECT_EQ(presses, beforeHold + 1) << "auto-repeat must not press again";
}

// --- The paste -------------------------------------------------------------------

struct PasteCase {
    // Serves as the test's name suffix and in the screenshot's file name. GoogleTest accepts only
    // letters, digits and underscores in such names.
    const char* name;
    const char* program;
    const char* layout;
    // Alt stays down during the paste, as when the user has not yet let go of the shortcut.
    bool holdShortcutModifiers;
};

class PasteOnTheDesktop : public DesktopTest, public testing::WithParamInterface<PasteCase> {
protected:
    void TearDown() override
    {
        // Held keys and the layout belong to the X server and not to this process, so they would
        // outlast a failed test and change what the next one types.
        run("xdotool", { "keyup", "alt" });
        run("setxkbmap", { "us" });
    }

    // The user's clipboard before the dictation: several formats, one of them our own.
    static platform::PasteboardContents userClipboard()
    {
        // The explicit length of 4 keeps the zero byte and the one after it. Built from the
        // literal alone, the string would end after two bytes.
        return { { { "text/plain", "copied before" }, { "text/html", "<b>copied before</b>" },
            { "application/x-tessivar-test", std::string("\x01\x02\x00\x03", 4) } } };
    }

    void paste(const std::string& text)
    {
        // The paster is local, so the wait for the restore has to happen in this method, while the
        // paster still exists.
        tessivar::TextPaster paster(pasteboard, keys, trust, tessivar::QtClock::shared());
        QCoro::waitFor(paster.pasteText(text));
        // The restore follows half a second later; serve the clipboard meanwhile.
        spinFor(900ms);
    }

    void screenshot(const std::string& name)
    {
        // Pictures are taken only when this variable names a folder. A normal run leaves none.
        const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
        if (!folder.isEmpty())
            run("import", { "-window", "root", QDir(folder).filePath(QString::fromStdString(name) + ".png") });
    }

    std::string readWhenWritten(const std::filesystem::path& file)
    {
        std::string content;
        // Polls because another program writes the file at its own pace. If nothing arrives before
        // spinUntil gives up, the result is empty and the caller's comparison fails. It suits only
        // files that start out empty or missing.
        spinUntil([&] {
            std::ifstream stream(file);
            std::stringstream buffer;
            buffer << stream.rdbuf();
            content = buffer.str();
            return !content.empty();
        });
        return content;
    }

    LogRecorder log;
    TemporaryDirectory folder;
    StartedPrograms programs;
    platform::QtPasteboard pasteboard;
    std::shared_ptr<platform::XTestKeyInjector> keys = std::make_shared<platform::XTestKeyInjector>();
    platform::X11AccessibilityTrust trust;
};

TEST_P(PasteOnTheDesktop, InsertsUnicodeAndGivesTheClipboardBack)
{
    const PasteCase& testCase = GetParam();
    // Mixes Latin, Cyrillic, Japanese and symbols, so no single keyboard layout could type it and
    // a wrong encoding would show.
    const std::string dictated = "Grüße — привет, 東京 ✓";
    const auto file = folder.path() / "received.txt";
    const bool terminal = std::string(testCase.program) == "xterm";
    if (terminal) {
        // The shell reads one line and writes it without a newline. The empty IFS and -r keep
        // blanks and backslashes as they came, so the file holds just what the terminal received.
        const QString script
            = "IFS= read -r line && printf '%s' \"$line\" > '" + QString::fromStdString(file.string()) + "'";
        programs.start("env", { "LC_ALL=C.UTF-8", "xterm", "-u8", "-e", "sh", "-c", script });
    } else {
        // Creates the file empty, so the editor opens it under its name and Ctrl+S can save
        // without asking for one.
        std::ofstream(file).flush();
        programs.start("mousepad", { QString::fromStdString(file.string()) });
    }
    focusWindow(waitForWindow(terminal ? "XTerm" : "Mousepad"));
    run("setxkbmap", { testCase.layout });
    // Written by this process just before the paste, so the later comparison covers every format,
    // including the binary one.
    pasteboard.write(platform::Selection::clipboard, userClipboard());
    if (testCase.holdShortcutModifiers)
        run("xdotool", { "keydown", "alt" });

    paste(dictated);
    screenshot(std::string("paste-") + testCase.name);
    EXPECT_TRUE(log.contains("[TextPaster] Paste simulation: SUCCESS"));
    // paste() has already waited out the restore, so the old contents must be back by now.
    EXPECT_EQ(pasteboard.contents(platform::Selection::clipboard), userClipboard()) << "every format comes back";

    // Let go before the next key, or the program would get Alt+Return or Ctrl+Alt+S and the text
    // would not reach the file.
    if (testCase.holdShortcutModifiers)
        run("xdotool", { "keyup", "alt" });
    // Return ends the line the shell is reading. The editor has to be told to save.
    if (terminal)
        keys->press({ "Return", 0 });
    else
        keys->press({ "s", platform::modifiers({ Modifier::control }) });
    EXPECT_EQ(readWhenWritten(file), dictated);
}

// Each program runs once under plain conditions and once with the two difficulties together: a
// layout without Latin letters and Alt still held.
INSTANTIATE_TEST_SUITE_P(EditorsAndTerminals, PasteOnTheDesktop,
    testing::Values(PasteCase { "mousepad", "mousepad", "us", false },
        PasteCase { "mousepadRussianWithAltHeld", "mousepad", "ru", true }, PasteCase { "xterm", "xterm", "us", false },
        PasteCase { "xtermRussianWithAltHeld", "xterm", "ru", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasteOnTheDesktop, GivesBackWhatAnotherApplicationHadCopied)
{
    const auto file = folder.path() / "editor.txt";
    std::ofstream(file) << "copied in the editor";
    programs.start("mousepad", { QString::fromStdString(file.string()) });
    focusWindow(waitForWindow("Mousepad"));
    // Select all and copy make the editor, a separate process, the clipboard's owner, so its
    // contents have to be fetched from there before the paste replaces them.
    keys->press({ "a", platform::modifiers({ Modifier::control }) });
    keys->press({ "c", platform::modifiers({ Modifier::control }) });
    // The copy takes effect in the other process some time after the key press, so the test waits
    // until the text can be read.
    ASSERT_TRUE(spinUntil([&] { return pasteboard.text(platform::Selection::clipboard) == "copied in the editor"; }));
    // Moves to the end and drops the selection. With everything still selected, the paste would
    // replace the text and not extend it.
    keys->press({ "End", platform::modifiers({ Modifier::control }) });

    paste(" and dictated");
    EXPECT_EQ(pasteboard.text(platform::Selection::clipboard), "copied in the editor");
    keys->press({ "s", platform::modifiers({ Modifier::control }) });
    // A fixed wait, since the file already has content and readWhenWritten would return the old
    // text at once.
    spinFor(500ms);
    std::ifstream saved(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "copied in the editor and dictated");
}

// A program that holds the clipboard and does not answer: the paste waits for
// it without holding up the event loop, then types the text and leaves that
// program the clipboard.
TEST_F(PasteOnTheDesktop, TypesPastAClipboardOwnerThatDoesNotAnswer)
{
    const std::string dictated = "typed past a hung clipboard";
    const auto file = folder.path() / "editor.txt";
    std::ofstream(file).flush();
    programs.start("mousepad", { QString::fromStdString(file.string()) });
    focusWindow(waitForWindow("Mousepad"));
    // Takes the clipboard after the editor has the focus, so the keys still go to the editor while
    // the clipboard request goes unanswered.
    SilentClipboardOwner owner;

    tessivar::TextPaster paster(pasteboard, keys, trust, tessivar::QtClock::shared());
    auto pasting = paster.pasteText(dictated);
    // Three outcomes can be told apart: empty means the queued call never ran, true means the
    // paster was already past the clipboard step, and false means the event loop turned while it
    // was still waiting.
    std::optional<bool> pasteboardTouched;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] { pasteboardTouched = log.contains("[TextPaster] Clipboard") || log.contains("cannot be saved"); },
        Qt::QueuedConnection);
    QCoro::waitFor(std::move(pasting));
    EXPECT_EQ(pasteboardTouched, false) << "a queued call runs while the paste waits for the clipboard";
    EXPECT_TRUE(log.contains("[TextPaster] The clipboard cannot be saved"));
    EXPECT_TRUE(owner.ownsClipboard()) << "the clipboard is left as it was";
    // The text went in as key presses, so saving the editor's file shows whether all of it
    // arrived.
    keys->press({ "s", platform::modifiers({ Modifier::control }) });
    EXPECT_EQ(readWhenWritten(file), dictated);
}

TEST_F(PasteOnTheDesktop, TypesTextWithoutThePasteboardUnderAnyLayout)
{
    // The emoji lies outside the 16-bit range of Unicode, so it checks characters that need two
    // UTF-16 units.
    const std::string typed = "Grüße, мир 👋";
    const auto file = folder.path() / "typed.txt";
    const QString script
        = "IFS= read -r line && printf '%s' \"$line\" > '" + QString::fromStdString(file.string()) + "'";
    programs.start("env", { "LC_ALL=C.UTF-8", "xterm", "-u8", "-e", "sh", "-c", script });
    focusWindow(waitForWindow("XTerm"));
    run("setxkbmap", { "ru" });
    // A marker: typing must leave it in place, where a paste would replace it for a while.
    pasteboard.writeText(platform::Selection::clipboard, "untouched");
    run("xdotool", { "keydown", "alt" });

    tessivar::TextPaster paster(pasteboard, keys, trust, tessivar::QtClock::shared());
    QCoro::waitFor(paster.typeText(typed));
    run("xdotool", { "keyup", "alt" });
    keys->press({ "Return", 0 });
    EXPECT_EQ(readWhenWritten(file), typed);
    EXPECT_EQ(pasteboard.text(platform::Selection::clipboard), "untouched");
}

// --- The microphone -----------------------------------------------------------------

class RecordingSinkOfSamples final : public tessivar::RecordingSink {
public:
    std::vector<float> samples;
    // Counts the calls to finalize, which lets a test wait for the end of a recording and then
    // reset the count.
    int finalized = 0;
    QCoro::Task<void> startRecording() override
    {
        // Drops the previous recording, so one sink can serve several recordings in a row.
        samples.clear();
        co_return;
    }
    QCoro::Task<void> appendSamples(std::vector<float> block, bool) override
    {
        samples.insert(samples.end(), block.begin(), block.end());
        co_return;
    }
    QCoro::Task<tessivar::RecordingResult> finalize() override
    {
        ++finalized;
        // The text is fixed because these tests look at the samples. The length follows from 16000
        // samples a second: 48000 samples give 3 seconds.
        co_return tessivar::RecordingResult { "heard", 1, samples.size() / 16000.0, {} };
    }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> logMetrics(tessivar::RecordingResult) override { co_return; }
};

std::vector<float> readSound(const std::filesystem::path& file)
{
    SF_INFO info {};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    // libsndfile counts in frames, and a frame holds one sample per channel, so the buffer needs
    // frames times channels. The read call below takes frames again.
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    return samples;
}

// The loudness of every tenth of a second from the first sound on.
std::vector<double> envelope(const std::vector<float>& samples)
{
    // A tenth of a second at 16000 samples a second.
    constexpr size_t window = 1600;
    // Starting at the first sample louder than 0.02 lines up recordings that began at different
    // moments. If all is quieter, the result is empty.
    const auto onset
        = std::find_if(samples.begin(), samples.end(), [](float sample) { return std::abs(sample) > 0.02f; });
    std::vector<double> loudness;
    // An incomplete last window is dropped: 4000 samples after the onset give two values and leave
    // 800 unused.
    for (auto start = onset; samples.end() - start >= static_cast<long>(window); start += window) {
        // The root of the mean square. The 0.0 makes the sum run in double, although the samples
        // are float.
        const double squares = std::inner_product(start, start + window, start, 0.0);
        loudness.push_back(std::sqrt(squares / window));
    }
    return loudness;
}

double correlation(const std::vector<double>& left, const std::vector<double>& right)
{
    // Compares only the stretch both have, so a missing end does not show here and the caller
    // checks the sizes separately. Both need at least one value and some variation, or the
    // divisions have a zero divisor.
    const size_t count = std::min(left.size(), right.size());
    const double leftMean = std::accumulate(left.begin(), left.begin() + count, 0.0) / count;
    const double rightMean = std::accumulate(right.begin(), right.begin() + count, 0.0) / count;
    double product = 0, leftSquares = 0, rightSquares = 0;
    for (size_t index = 0; index < count; ++index) {
        product += (left[index] - leftMean) * (right[index] - rightMean);
        leftSquares += (left[index] - leftMean) * (left[index] - leftMean);
        rightSquares += (right[index] - rightMean) * (right[index] - rightMean);
    }
    // The Pearson coefficient, from -1 to 1. Scaling one side by a constant does not change it, so
    // the playback volume does not matter, only the course of the loudness.
    return product / std::sqrt(leftSquares * rightSquares);
}

// Whatever is said, the recogniser hears these words.
class FixedTranscriber final : public tessivar::ChunkTranscriber {
public:
    explicit FixedTranscriber(std::string words)
        : m_words(std::move(words))
    {
    }
    // Ignores the audio, so the expected words do not depend on what the microphone picked up.
    std::string transcribe(std::span<const float>) override { return m_words; }

private:
    std::string m_words;
};

// Sends what the process writes to standard output into a file while it lives.
class StandardOutputCapture {
public:
    explicit StandardOutputCapture(const std::filesystem::path& file)
        : m_saved(::dup(STDOUT_FILENO))
    {
        // Flushed before the switch, so text already buffered goes to the old output and not into
        // the file.
        std::fflush(stdout);
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(descriptor, STDOUT_FILENO);
        ::close(descriptor);
    }
    ~StandardOutputCapture()
    {
        // Flushed while the file is still in place, or the last lines would come out on the
        // restored output.
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

private:
    // A duplicate of the original standard output, held open so that it can be put back.
    int m_saved;
};

class MicrophoneOnTheDesktop : public DesktopTest {
protected:
    std::unique_ptr<tessivar::OrvantaSpeechRecognition> makeRecognition()
    {
        tessivar::OrvantaSpeechRecognition::Dependencies dependencies;
        dependencies.microphone = std::make_shared<platform::PulseMicrophone>();
        dependencies.makeConverter = stepConverterFactory(std::make_shared<ConverterLog>());
        dependencies.sink = sink;
        // No silence timeout: a recording ends when the test stops it or its source fails, not at
        // a pause in the speech.
        dependencies.silenceTimeoutSeconds = [] { return std::optional<double>(); };
        // Reports the recogniser as ready at once, so no models are needed.
        dependencies.setupRecognizer = []() -> QCoro::Task<bool> { co_return true; };
        dependencies.clock = &tessivar::QtClock::shared();
        dependencies.sendNotification
            = [this](std::string, std::string, std::string identifier) { notifications.push_back(identifier); };
        auto recognition = std::make_unique<tessivar::OrvantaSpeechRecognition>(std::move(dependencies));
        // The callbacks capture the fixture, which outlives the recognition objects the tests keep
        // as locals.
        recognition->onTranscriptionComplete = [this](const std::string&, double) { ++deliveries; };
        return recognition;
    }

    std::filesystem::path speechAt(int rate)
    {
        // The rate is part of the name, so the files for both rates can lie side by side in the
        // temporary folder.
        const auto file = folder.path() / ("speech-" + std::to_string(rate) + ".wav");
        run("sox",
            { QString::fromStdString(speech.string()), "-r", QString::number(rate),
                QString::fromStdString(file.string()) });
        return file;
    }

    const std::filesystem::path speech
        = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav";
    LogRecorder log;
    TemporaryDirectory folder;
    std::shared_ptr<RecordingSinkOfSamples> sink = std::make_shared<RecordingSinkOfSamples>();
    int deliveries = 0;
    std::vector<std::string> notifications;
};

// The test desktop's microphone is the source of a module of its own.
std::string microphoneModule()
{
    // pactl prints one module per line with tabs between the fields and the index first. From a
    // line starting with 23, a tab and module-remap-source, the result is "23", which
    // unload-module accepts. Without such a module the result is empty, and callers check for
    // that.
    std::istringstream modules(run("pactl", { "list", "short", "modules" }).output);
    for (std::string line; std::getline(modules, line);) {
        if (line.find("module-remap-source") != std::string::npos)
            return line.substr(0, line.find('\t'));
    }
    return {};
}

TEST_F(MicrophoneOnTheDesktop, HearsAllThatIsPlayedAtEitherRate)
{
    // Measured once from the untouched file, so both rates are held to the same reference.
    const auto original = envelope(readSound(speech));
    for (int rate : { 44100, 48000 }) {
        const auto file = speechAt(rate);
        auto recognition = makeRecognition();
        QCoro::waitFor(recognition->startRecording());
        EXPECT_TRUE(log.contains("Input format: 48000.0Hz, 2 channel(s)"));
        // Owned by the recognition object through Qt's parent link, so it is deleted together with
        // it at the end of each round.
        QProcess& player = *new QProcess(recognition.get());
        player.start("paplay", { "-d", "room", QString::fromStdString(file.string()) });
        // start() leaves the process in the Starting state at once, so this cannot pass before the
        // player has had its turn.
        ASSERT_TRUE(spinUntil([&] { return player.state() == QProcess::NotRunning; }, 20s));
        // The last sound is still on its way through the sound server when the player exits.
        // Stopping at once could cut it off.
        spinFor(300ms);
        recognition->stopRecording();
        ASSERT_TRUE(spinUntil([&] { return sink->finalized == 1; }));
        const auto heard = envelope(sink->samples);
        // One window less is allowed, as the onset may fall a little differently and an incomplete
        // last window is dropped.
        EXPECT_GE(heard.size(), original.size() - 1) << rate << " Hz: the end is missing";
        EXPECT_GT(correlation(original, heard), 0.95) << rate << " Hz";
        EXPECT_EQ(deliveries, 1);
        // The sink and the counters belong to the fixture and are shared by both rounds, so they
        // go back to zero by hand.
        sink->finalized = 0;
        deliveries = 0;
    }
}

// A whole dictation (microphone, chunked transcription, paste and typing) logs
// each step, and the journal, which keeps them, never gets the user's words.
TEST_F(MicrophoneOnTheDesktop, KeepsTheDictatedWordsOutOfTheJournal)
{
    // Searched one by one, so a log line that carried only part of the sentence would be noticed
    // as well.
    const std::vector<std::string> words { "Zanzibar", "quokka", "marmalade" };
    const std::string dictated = "Zanzibar quokka marmalade";
    StartedPrograms programs;
    programs.start("mousepad", {});
    focusWindow(waitForWindow("Mousepad"));
    const auto printed = folder.path() / "standard-output.txt";
    std::optional<std::string> delivered;
    {
        // Declared first in this block and therefore destroyed last, so whatever the other objects
        // print while they go away is captured too. The file is read only after the block, when
        // all output has been flushed.
        StandardOutputCapture standardOutput(printed);
        auto chunks = std::make_shared<tessivar::ChunkedRecordingManager>();
        // Returns the same sentence for whatever it hears, so the speech file only has to produce
        // audio. With speech in more than one chunk, the text would repeat.
        auto transcriber = std::make_shared<FixedTranscriber>(dictated);
        chunks->configure(transcriber);
        tessivar::OrvantaSpeechRecognition::Dependencies dependencies;
        dependencies.microphone = std::make_shared<platform::PulseMicrophone>();
        dependencies.makeConverter = tessivar::ResamplingSampleConverter::factory();
        // The chunked sink and manager are used here, not the sample-collecting sink, because
        // their log lines are part of what is checked.
        dependencies.sink = std::make_shared<tessivar::ChunkedRecordingSink>(chunks, nullptr);
        dependencies.silenceTimeoutSeconds = [] { return std::optional<double>(); };
        dependencies.setupRecognizer = []() -> QCoro::Task<bool> { co_return true; };
        dependencies.clock = &tessivar::QtClock::shared();
        tessivar::OrvantaSpeechRecognition recognition(std::move(dependencies));
        recognition.onTranscriptionComplete = [&](const std::string& text, double) { delivered = text; };

        QCoro::waitFor(recognition.startRecording());
        QProcess player;
        player.start("paplay", { "-d", "room", QString::fromStdString(speechAt(48000).string()) });
        ASSERT_TRUE(spinUntil([&] { return player.state() == QProcess::NotRunning; }, 20s));
        recognition.stopRecording();
        // Delivery comes some time after stopRecording returns, and the paste below needs the
        // text.
        ASSERT_TRUE(spinUntil([&] { return delivered.has_value(); }));

        platform::QtPasteboard pasteboard;
        platform::X11AccessibilityTrust trust;
        tessivar::TextPaster paster(
            pasteboard, std::make_shared<platform::XTestKeyInjector>(), trust, tessivar::QtClock::shared());
        QCoro::waitFor(paster.pasteText(*delivered));
        // Typing is a second route with its own log line, so it runs after the paste to be covered
        // as well.
        QCoro::waitFor(paster.typeText(*delivered));
        spinFor(900ms);
    }
    EXPECT_EQ(delivered, dictated);
    std::ifstream output(printed);
    const std::string standardOutput((std::istreambuf_iterator<char>(output)), {});
    // Shows that the capture worked. With an empty file, the searches for the words below would
    // pass without proving anything.
    EXPECT_NE(standardOutput.find("[TextPaster] Paste simulation: SUCCESS"), std::string::npos)
        << "the steps were printed";
    for (const auto& word : words) {
        SCOPED_TRACE(word);
        // The in-memory log must hold the words, which proves that the lines were written and that
        // only the journal and standard output leave them out.
        EXPECT_EQ(log.count(word), 4u) << "the chunk, the recording, the paste and the typing each name the words";
        EXPECT_FALSE(log.journalContains(word));
        EXPECT_EQ(standardOutput.find(word), std::string::npos);
    }
}

TEST_F(MicrophoneOnTheDesktop, ZZ_StopsAndDeliversWhenItsSourceGoesAway)
{
    auto recognition = makeRecognition();
    QCoro::waitFor(recognition->startRecording());
    spinFor(500ms);
    // Looked up while the recording runs. An empty index ends the test here, before unload-module
    // is called.
    const std::string module = microphoneModule();
    ASSERT_FALSE(module.empty());
    run("pactl", { "unload-module", QString::fromStdString(module) });
    EXPECT_TRUE(spinUntil([&] { return !recognition->isRecording.get(); }));
    // What was recorded before the source went away is still delivered, and only once.
    EXPECT_TRUE(spinUntil([&] { return deliveries == 1; }));
    EXPECT_TRUE(log.contains("The input source went away"));
}

// Without its microphone the sound server offers the speakers' monitor: the
// shortcut's start refuses it and tells the user.
TEST_F(MicrophoneOnTheDesktop, RefusesTheSpeakersMonitorOnceTheMicrophoneIsGone)
{
    const std::string module = microphoneModule();
    ASSERT_FALSE(module.empty());
    run("pactl", { "unload-module", QString::fromStdString(module) });
    auto recognition = makeRecognition();
    // The lambda is a coroutine that uses its captures after it suspends. The temporary lambda
    // lives until the end of this full expression, and waitFor finishes inside it, so the
    // references stay valid.
    const auto failure = QCoro::waitFor([&]() -> QCoro::Task<std::string> {
        try {
            co_await recognition->startRecording();
        } catch (const tessivar::OrvantaError& error) {
            co_return error.what();
        }
        // A start that succeeds by mistake gives this text, which the check below then prints.
        co_return "started";
    }());
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(failure.rfind("No microphone: ", 0), 0u) << failure;
    EXPECT_FALSE(recognition->isRecording.get());
    // Compares the whole list: one notification with this identifier and no other.
    EXPECT_EQ(notifications, std::vector<std::string> { "microphone-unavailable" });
}

TEST_F(MicrophoneOnTheDesktop, ZZ_StopsAndDeliversWhenTheSoundServerGoesAway)
{
    auto recognition = makeRecognition();
    QCoro::waitFor(recognition->startRecording());
    spinFor(500ms);
    // The test desktop passes the server's process number in this variable. The check comes before
    // atoi, which must not be given a null pointer.
    const char* server = std::getenv("TEST_DESKTOP_SOUND_SERVER_PID");
    ASSERT_TRUE(server);
    ::kill(std::atoi(server), SIGTERM);
    // Only the server is stopped here, so the recognition has to notice the lost connection itself
    // and end the recording without a call to stopRecording.
    EXPECT_TRUE(spinUntil([&] { return !recognition->isRecording.get(); }));
    EXPECT_TRUE(spinUntil([&] { return deliveries == 1; }));
    EXPECT_TRUE(log.contains("The sound server went away"));
}

} // namespace
