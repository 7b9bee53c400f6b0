/*
 * Follows queued alarm changes to the sound player. Raising or clearing an alarm queues a change,
 * and each PlayNextSound call acts as one timer tick that may take changes from the queue and
 * start a file on the fake player. When the queue is empty, a tick may repeat the sound of a
 * condition that still holds and whose loop setting is on. Acknowledging or clearing the entry
 * that is sounding cuts its sound short.
 */
#include "Alarms_Fixture.h"

namespace {

class AlarmSoundTest : public AlarmsTest {
protected:
    AlarmSoundTest()
    {
        PassLockout();
        Alarms.SetPlayer(&Player);
    }
    // Reads the id straight from the entry found, so it may only be used for reports that are sure
    // to be listed.
    quint64 Raise(const QByteArray& text, quint8 code)
    {
        Alarms.SetUnitAlarm(&Unit, 1, "Audio", code, text, true);
        return Alarms.Find(&Unit, 1, code, text)->Id;
    }
    void Clear(const QByteArray& text, quint8 code) { Alarms.SetUnitAlarm(&Unit, 1, "Audio", code, text, false); }
    // One tick after the sound playing (if any) has ended.
    QString TickAfterEnd()
    {
        Player.Finish();
        // Compares the number of files played instead of the last name, so playing the same file
        // twice in a row still counts as a new sound.
        const qsizetype before = Player.Played.size();
        Alarms.PlayNextSound();
        return Player.Played.size() > before ? Player.Played.last() : QString();
    }

    TAlarmCollection Alarms;
    FakePlayer Player;
    FakeUnit Unit { "Unit" };
};

TEST_F(AlarmSoundTest, EachQueuedChangePlaysItsSeverityOrCleared)
{
    Raise("Minor one", 253);
    // Code 7 gets no category on this unit type, yet the raise is queued like the others. The tick
    // that meets it passes over it and plays the next change at once.
    Raise("No category", 7);
    Raise("Major one", 254);
    const quint64 critical = Raise("Critical one", 255);

    EXPECT_EQ(TickAfterEnd(), MinorAlarmSound);
    Alarms.PlayNextSound(); // still playing: the queue waits
    EXPECT_EQ(Player.Played.size(), 1);
    // Also queues a fourth audible change at the end, which is why the cleared sound comes only
    // after major and critical.
    Clear("Minor one", 253); // the sounding entry: stopped at once
    EXPECT_FALSE(Player.Playing);
    EXPECT_EQ(TickAfterEnd(), MajorAlarmSound); // the severity-0 change went without sound
    EXPECT_EQ(TickAfterEnd(), CriticalAlarmSound);
    EXPECT_EQ(Alarms.SoundingEntry(), critical);
    EXPECT_EQ(TickAfterEnd(), ClearedAlarmSound);
    EXPECT_TRUE(Alarms.Queue().empty());
    EXPECT_EQ(TickAfterEnd(), QString()); // no loops on
}

TEST_F(AlarmSoundTest, ChangeWhoseEntryMovedOnIsDropped)
{
    Raise("Gone", 255);
    Clear("Gone", 255);
    const quint64 removed = Raise("Removed", 255);
    // Takes the entry from active to acknowledged; after the clear below, the second acknowledge
    // deletes it. Its two queued changes then point to an id that no longer exists.
    Alarms.Acknowledge(removed);
    Clear("Removed", 255);
    Alarms.Acknowledge(removed); // cleared: deleted
    EXPECT_EQ(TickAfterEnd(), ClearedAlarmSound); // the raise of "Gone" was dropped
    EXPECT_EQ(TickAfterEnd(), QString());         // both changes of "Removed" dropped
    EXPECT_TRUE(Alarms.Queue().empty());
}

struct LoopCase {
    const char* name;
    bool criticalLoop, majorLoop, minorLoop, clearedLoop;
    bool ackCritical; // the critical alarm acknowledged
    bool clearMinor;  // the minor alarm cleared
    const char* expected; // "critical", "major", "minor", "cleared" or ""
};

class AlarmLoopTest : public AlarmSoundTest, public ::testing::WithParamInterface<LoopCase> { };

// Only an active alarm whose own loop is on can repeat. With the critical loop off, an active
// critical alarm does not hold back the major one, and the cleared sound repeats only while a
// cleared entry is listed.
TEST_P(AlarmLoopTest, WorstActiveSeverityWhoseLoopIsOnRepeats)
{
    const LoopCase& c = GetParam();
    const quint64 critical = Raise("Critical", 255);
    Raise("Major", 254);
    Raise("Minor", 253);
    if (c.ackCritical)
        Alarms.Acknowledge(critical);
    if (c.clearMinor)
        Clear("Minor", 253);
    // Plays off the raises and clears while all loops are still off, so that the ticks checked
    // below can only come from looping.
    while (!Alarms.Queue().empty())
        TickAfterEnd();
    CriticalAlarmSoundLoop = c.criticalLoop;
    MajorAlarmSoundLoop = c.majorLoop;
    MinorAlarmSoundLoop = c.minorLoop;
    ClearedAlarmSoundLoop = c.clearedLoop;

    // SoundFile builds the same path the fixture stored in the setting, so the name alone is
    // enough to identify the sound. An empty name stands for silence.
    const QString expected = *c.expected ? SoundFile((QByteArray(c.expected) + ".wav").constData()) : QString();
    EXPECT_EQ(TickAfterEnd(), expected);
    EXPECT_EQ(TickAfterEnd(), expected); // and again after it ends
}

// The four loop flags run from critical to cleared, followed by the two alarm changes. The names
// become test names, for which GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Loops, AlarmLoopTest,
    ::testing::Values(LoopCase { "AllLoopsCritical", true, true, true, true, false, false, "critical" },
        LoopCase { "CriticalLoopOffMajor", false, true, true, true, false, false, "major" },
        LoopCase { "AcknowledgedDoesNotLoop", true, false, false, false, true, false, "" },
        LoopCase { "AcknowledgedCriticalNextMajor", true, true, false, false, true, false, "major" },
        LoopCase { "OnlyMinorLoop", false, false, true, true, false, false, "minor" },
        LoopCase { "ClearedLoop", false, false, false, true, false, true, "cleared" },
        LoopCase { "NoLoops", false, false, false, false, false, true, "" }),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(AlarmSoundTest, AcknowledgingTheSoundingEntryStopsItAtOnce)
{
    // With the loop on, silence at the end must come from both alarms being acknowledged and not
    // from the setting.
    CriticalAlarmSoundLoop = true;
    const quint64 first = Raise("First", 255);
    const quint64 second = Raise("Second", 255);
    TickAfterEnd();
    TickAfterEnd();
    ASSERT_EQ(Alarms.SoundingEntry(), second);
    ASSERT_TRUE(Player.Playing);

    Alarms.Acknowledge(first); // not the sounding entry: runs to its end
    EXPECT_TRUE(Player.Playing);
    EXPECT_EQ(Player.Stops, 0);
    Alarms.Acknowledge(second);
    EXPECT_FALSE(Player.Playing);
    EXPECT_EQ(Player.Stops, 1);
    EXPECT_EQ(TickAfterEnd(), QString()); // nothing active is left to loop
}

TEST_F(AlarmSoundTest, ClearingTheSoundingEntryStopsIt)
{
    Raise("Alarm", 254);
    TickAfterEnd();
    ASSERT_TRUE(Player.Playing);
    // Stops the sound and queues the cleared change in one go, so the next tick has something to
    // play.
    Clear("Alarm", 254);
    EXPECT_FALSE(Player.Playing);
    EXPECT_EQ(TickAfterEnd(), ClearedAlarmSound);
}

TEST_F(AlarmSoundTest, WithSoundsOffChangesLeaveOnePerTickSilently)
{
    Raise("Minor", 253);
    Raise("Major", 254);
    TickAfterEnd();
    ASSERT_TRUE(Player.Playing);
    AudibleAlarmsEnabled = false;
    Alarms.PlayNextSound(); // stops the sound playing and consumes "Major"
    EXPECT_FALSE(Player.Playing);
    EXPECT_TRUE(Alarms.Queue().empty());
    Raise("Critical", 255);
    Raise("Major 2", 254);
    // With sounds off a tick still takes one change from the queue, so a backlog does not burst
    // out when sounds are switched on again.
    Alarms.PlayNextSound();
    EXPECT_EQ(Alarms.Queue().size(), 1u);
    Alarms.PlayNextSound();
    EXPECT_TRUE(Alarms.Queue().empty());
    EXPECT_EQ(Player.Played.size(), 1);

    AudibleAlarmsEnabled = true;
    EXPECT_EQ(TickAfterEnd(), QString()); // consumed changes never sound
    // Looping looks at the alarms still active and not at the queue, so the critical alarm is
    // heard now although its own change was used up in silence.
    CriticalAlarmSoundLoop = true;
    EXPECT_EQ(TickAfterEnd(), CriticalAlarmSound);
}

TEST_F(AlarmSoundTest, MissingFileOrNoPlayerConsumesTheChange)
{
    // This file is never created. The change is still used up and its entry becomes the sounding
    // one, so a missing file cannot block the queue.
    CriticalAlarmSound = Sounds.filePath(QStringLiteral("absent.wav"));
    const quint64 id = Raise("Critical", 255);
    EXPECT_EQ(TickAfterEnd(), QString());
    EXPECT_TRUE(Alarms.Queue().empty());
    EXPECT_EQ(Alarms.SoundingEntry(), id);

    Alarms.SetPlayer(nullptr);
    Raise("Major", 254);
    Alarms.PlayNextSound();
    EXPECT_TRUE(Alarms.Queue().empty());
    EXPECT_TRUE(Player.Played.isEmpty());
}

} // namespace
