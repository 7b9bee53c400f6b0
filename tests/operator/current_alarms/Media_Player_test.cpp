/*
 * Tests the real alarm sound player: playing and stopping a tone, and turning itself off when the
 * media library lacks elements it needs. The tones are generated as WAV files in temporary
 * folders. The player asks a check for the missing elements, which a test can replace by its own
 * function. The last test uses the real check, in a child process whose environment hides the
 * plugins.
 */
#include "Alarms_Fixture.h"

#include "operator/CurrentAlarms_Form.h"
#include "platform/Sound_Backend.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QtMath>

#include <cstdio>
#include <cstdlib>

namespace {

// A 16-bit mono PCM WAV file holding a short sine tone.
QByteArray ToneWav(int milliseconds, int frequency = 880)
{
    // At 8000 samples a second, 2000 ms give 16000 samples and 32000 data bytes. The product stays
    // within int up to 268435 ms.
    const int rate = 8000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData puts down the bare tag; streaming a string with << would add a length in front
    // of it.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 header bytes less 8 is 36, so the
    // 2000 ms tone gives 32036.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16(8000 * qSin(2 * M_PI * frequency * i / rate));
    return data;
}

TEST_F(AlarmsTest, MediaPlayerPlaysAToneAndStops)
{
    const QString tone = Sounds.filePath(QStringLiteral("tone.wav"));
    QFile file(tone);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToneWav(2000));
    // Closing writes out buffered data, so the player finds the whole file.
    file.close();

    ASSERT_EQ(platform::MissingSoundElements(), QStringList())
        << "the media plugins are not installed (scripts/common.sh lists them)";
    TMediaAlarmSoundPlayer player;
    EXPECT_FALSE(player.IsPlaying());
    player.StopAndRewind(); // nothing made yet: no effect
    player.Play(tone);
    QElapsedTimer waited;
    waited.start();
    // Playback may start only after some events are handled, so the loop runs them and ends as
    // soon as it plays, or after 200 ms. The tone lasts 2000 ms and cannot run out meanwhile.
    while (!player.IsPlaying() && waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(player.IsPlaying());
    // No events are handled before the next check, so stopping must take effect at once.
    player.StopAndRewind();
    EXPECT_FALSE(player.IsPlaying());
    player.Play(tone); // same file: played again without reopening
    player.StopAndRewind();
    EXPECT_FALSE(player.IsPlaying());
}

void WriteTone(const QString& path)
{
    // ASSERT_TRUE leaves only this function, not the calling test. The file is closed when it goes
    // out of scope, so the tone is complete on return.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToneWav(500));
}

int ConsoleLinesWith(const QByteArray& text)
{
    int n = 0;
    for (const QByteArray& line : Console().Lines())
        n += line.contains(text) ? 1 : 0;
    return n;
}

TEST_F(AlarmsTest, IncompleteSoundBackEndTurnsSoundOffWithOneWarning)
{
    const QString tone = Sounds.filePath(QStringLiteral("tone.wav"));
    WriteTone(tone);
    int checks = 0;
    TMediaAlarmSoundPlayer player([&checks] {
        ++checks;
        return QStringList { QStringLiteral("autoaudiosink"), QStringLiteral("audioconvert") };
    });
    // The console may already hold such lines, so the count is compared with the one taken here.
    const int before = ConsoleLinesWith("Alarm sounds are off");
    player.Play(tone);
    player.Play(tone);
    player.StopAndRewind();
    EXPECT_TRUE(player.SoundOff());
    EXPECT_FALSE(player.IsPlaying());
    // Two calls of Play ask the check once; its result is kept.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ConsoleLinesWith("Alarm sounds are off"), before + 1);
    EXPECT_EQ(ConsoleLinesWith("lacks autoaudiosink, audioconvert"), 1);
}

// The real check, in a fresh process whose media library sees no plugins
// at all: the first alarm sound must leave the program running, sound off.
TEST(SoundBackEndDeathTest, PlayingWithoutMediaPluginsKeepsTheProgramAlive)
{
    // In this style the child starts the test program afresh and runs this test up to the
    // statement below, so the media library has not been loaded with the normal plugins.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    WriteTone(tone);
    const QByteArray empty = folder.filePath(QStringLiteral("plugins")).toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(empty));
    const QByteArray registry = folder.filePath(QStringLiteral("registry.bin")).toLocal8Bit();
    // The environment changes stay in the child. The plugin folder exists but is empty, and the
    // registry path names a file of its own, so no cached plugin list is used. _Exit skips the
    // normal clean-up, hence the explicit flush before it. The test passes on exit code 0 together
    // with the warning on stderr.
    EXPECT_EXIT(
        {
            qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", empty);
            qputenv("GST_PLUGIN_SYSTEM_PATH", empty);
            qputenv("GST_PLUGIN_PATH_1_0", empty);
            qputenv("GST_PLUGIN_PATH", empty);
            qputenv("GST_REGISTRY_1_0", registry);
            qputenv("GST_REGISTRY", registry);
            qunsetenv("QT_MEDIA_BACKEND");
            TMediaAlarmSoundPlayer player;
            player.Play(tone);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const bool quiet = player.SoundOff() && !player.IsPlaying()
                && !platform::MissingSoundElements().isEmpty();
            std::fprintf(stderr, "sound %s\n", quiet ? "off" : "on");
            std::fflush(stderr);
            std::_Exit(quiet ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Alarm sounds are off: the sound back end lacks .*uridecodebin");
}

} // namespace
