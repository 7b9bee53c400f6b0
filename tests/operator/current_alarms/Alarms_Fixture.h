/*
 * Shared ground for the alarm tests: a fake unit whose answers are plain fields, a fake player
 * that records instead of making sound, and a fixture with a manual clock and temporary sound
 * files. Tests set the fields, move the clock and then look at what the alarm list did. The
 * fixture also points the global sound settings at its own files and restores them afterwards, so
 * tests do not affect one another.
 */
#pragma once
#include "settings/KCS_Global.h"
#include "platform/Tick_Source.h"
#include "alarms/uCurrentAlarms.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets GoogleTest print a QString as readable text in failures. It has to be in the namespace of
// QString, the global one, to be found.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A unit as the alarm list sees it.
struct FakeUnit : IAlarmSource {
    explicit FakeUnit(QByteArray name, TQelUnitType type = utCassedo) : Name(std::move(name)), Type(type) { }
    QByteArray ShortDescription() const override { return Name; }
    QByteArray IPAddress() const override { return "10.0.0.1"; }
    QByteArray SerialNumber() const override { return "S" + Name; }
    TQelUnitType QelUnitType() const override { return Type; }
    // The only way the Connected flag reaches the alarm list.
    bool CanOpenView() const override { return Connected; }
    bool GetAlarmGradingLists(TAlarmCategoryLists& lists) const override
    {
        // Leaves the caller's lists untouched when the unit has none to offer.
        if (!HasLists)
            return false;
        lists = Lists;
        return true;
    }

    QByteArray Name;
    TQelUnitType Type;
    bool Connected = true;
    bool HasLists = false;
    TAlarmCategoryLists Lists;
};

// Records what it was asked to play; "plays" until stopped or Finish().
struct FakePlayer : IAlarmSoundPlayer {
    bool IsPlaying() const override { return Playing; }
    void StopAndRewind() override
    {
        Playing = false;
        // Counts requested stops only; Finish ends a sound without counting, as if the file had
        // run out.
        ++Stops;
    }
    void Play(const QString& fileName) override
    {
        Played << fileName;
        Playing = true;
    }
    void Finish() { Playing = false; }

    bool Playing = false;
    int Stops = 0;
    QStringList Played;
};

// Manual clock, sound files that exist, and the sound settings put back after
// each test.
class AlarmsTest : public ::testing::Test {
protected:
    AlarmsTest()
    {
        // Has to run before the settings are overwritten, and the values must follow the field
        // order of Saved.
        Saved = { AudibleAlarmsEnabled, CriticalAlarmSound, MajorAlarmSound, MinorAlarmSound, ClearedAlarmSound,
            CriticalAlarmSoundLoop, MajorAlarmSoundLoop, MinorAlarmSoundLoop, ClearedAlarmSoundLoop };
        CriticalAlarmSound = SoundFile("critical.wav");
        MajorAlarmSound = SoundFile("major.wav");
        MinorAlarmSound = SoundFile("minor.wav");
        ClearedAlarmSound = SoundFile("cleared.wav");
        AudibleAlarmsEnabled = true;
        CriticalAlarmSoundLoop = MajorAlarmSoundLoop = MinorAlarmSoundLoop = ClearedAlarmSoundLoop = false;
    }
    // Restoring in the destructor also covers a test that an ASSERT ended early.
    ~AlarmsTest() override
    {
        AudibleAlarmsEnabled = Saved.audible;
        CriticalAlarmSound = Saved.critical;
        MajorAlarmSound = Saved.major;
        MinorAlarmSound = Saved.minor;
        ClearedAlarmSound = Saved.cleared;
        CriticalAlarmSoundLoop = Saved.criticalLoop;
        MajorAlarmSoundLoop = Saved.majorLoop;
        MinorAlarmSoundLoop = Saved.minorLoop;
        ClearedAlarmSoundLoop = Saved.clearedLoop;
    }

    QString SoundFile(const char* name)
    {
        const QString path = Sounds.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
        return path;
    }

    // Lets the start-up lock-out run out.
    void PassLockout() { Clock.Advance(TAlarmCollection::LockoutPeriodMs); }

    struct {
        bool audible;
        QString critical, major, minor, cleared;
        bool criticalLoop, majorLoop, minorLoop, clearedLoop;
    } Saved;
    // Belongs to the base class, so it is in place before a derived fixture builds its
    // TAlarmCollection and that collection's lock-out runs on manual time.
    platform::ScopedManualClock Clock { 5000 };
    QTemporaryDir Sounds;
};
