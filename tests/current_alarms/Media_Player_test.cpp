/*
 * Plays a generated tone through the media player and checks that its playing state follows Play
 * and StopAndRewind. The test writes the tone to a file first, then lets Qt events run while it
 * waits for playback.
 */
#include "Alarms_Fixture.h"

#include "operator/CurrentAlarms_Form.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QtMath>

namespace {

// A 16-bit mono PCM WAV file holding a short sine tone.
QByteArray ToneWav(int milliseconds, int frequency = 880)
{
    const int rate = 8000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Raw writes add no length prefix, which the stream operator would put before a string.
    out.writeRawData("RIFF", 4);
    // Counts the bytes after this field: 36 of headers plus two per sample, 32036 for two seconds.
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
    file.close();

    TMediaAlarmSoundPlayer player;
    EXPECT_FALSE(player.IsPlaying());
    player.StopAndRewind(); // nothing made yet: no effect
    player.Play(tone);
    QElapsedTimer waited;
    waited.start();
    // Ends once playing, or after about 200 ms; the tone lasts longer.
    while (!player.IsPlaying() && waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(player.IsPlaying());
    player.StopAndRewind();
    EXPECT_FALSE(player.IsPlaying());
    player.Play(tone); // same file: played again without reopening
    player.StopAndRewind();
    EXPECT_FALSE(player.IsPlaying());
}

} // namespace
