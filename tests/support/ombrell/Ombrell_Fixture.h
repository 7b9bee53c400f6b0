#pragma once
// What the Ombrell unit tests share: units that record what they send,
// status records and mask blocks built from the fields a test names, and
// web windows that stand in for the window library's.
#include "ombrell/Ombrell.h"

#include "Record_Answering_Unit.h"
#include "Unit_Test_Support.h"

#include <initializer_list>
#include <memory>

using TCapturedZenthar = TCapturing<TZentharNG>;

// An Ombrell unit whose alarm-mask block a unit of the test answers late
// (Record_Answering_Unit.h; Hold it as MaskSlot's record): a read of any
// slot is answered with the block as the unit held it (message 3, the block
// alone), and command 118 gives it its new block.
class TMaskAnsweringZenthar : public TRecordAnswering<TZentharNG> {
public:
    TMaskAnsweringZenthar()
    {
        Records().WrittenRecord = [](const QByteArray& frame, QByteArray& record) {
            if (quint8(frame[5]) != Ombrell::SetAlarmMasksType || frame.size() != Ombrell::SetAlarmMasksLength)
                return -1;
            record = frame.mid(FrameHeaderSize, Ombrell::AlarmMasksSize);
            return int(TOmbrell::MaskSlot);
        };
        Records().AnsweredSlot = [](int) { return int(TOmbrell::MaskSlot); };
        Records().Answer = [](int, const QByteArray& record) { return Frame(3, record); };
    }
};

// A status record: name, active codes and the interface addresses.
struct TStatusFields {
    TStatusFields(QByteArray name = {}, std::vector<quint8> active = {}, quint8 summary = 0)
        : Name(std::move(name)), Active(std::move(active)), Summary(summary)
    {
    }
    QByteArray Name;
    std::vector<quint8> Active;
    quint8 Summary = 0;
    QByteArray Interfaces[4];
};
inline QByteArray StatusPayload(const TStatusFields& f)
{
    QByteArray p(Ombrell::StatusRecordSize, '\0');
    p[Ombrell::StatusSummary] = char(f.Summary);
    for (size_t i = 0; i < f.Active.size(); ++i)
        p[int(Ombrell::StatusActiveCodes + i)] = char(f.Active[i]);
    p.replace(Ombrell::StatusName, int(f.Name.size()), f.Name);
    for (int i = 0; i < 4; ++i)
        p.replace(Ombrell::StatusInterfaces + i * Ombrell::InterfaceTextSize, int(f.Interfaces[i].size()),
            f.Interfaces[i]);
    return p;
}

// A 130-byte mask block with the given lists.
inline QByteArray MaskPayload(std::initializer_list<quint8> critical, std::initializer_list<quint8> major,
    std::initializer_list<quint8> minor, std::initializer_list<quint8> other = {})
{
    QByteArray p(Ombrell::AlarmMasksSize, '\0');
    int at = 0;
    for (const auto& list : { critical, major, minor, other }) {
        int i = 0;
        for (quint8 code : list)
            p[at + i++] = char(code);
        at += Ombrell::MaskListLength;
    }
    return p;
}

// A menu host that answers no to everything.
class TSilentMenuHost : public IUnitMenuHost {
public:
    void Message(TBox, const QByteArray&) override { }
    bool Question(TBox, const QByteArray&) override { return false; }
    bool InputQuery(const QByteArray&, const QByteArray&, QByteArray&) override { return false; }
    void ConfigurationDialog(TAbstractQelUnit&, TConfigurationMode) override { }
};

// A web window as the unit sees it; closing tells the unit, as the window
// library's does.
class TFakeWebWindow : public IOmbrellWebWindow {
public:
    TFakeWebWindow(TOmbrell* unit, bool free) : Unit(unit), Free(free) { }
    void SetCaption(const QByteArray& caption) override { Caption = caption; }
    bool Closing() const override { return IsClosing; }
    void Close()
    {
        IsClosing = true;
        if (Unit)
            Unit->WebWindowClosed(this);
        Unit = nullptr;
    }
    TOmbrell* Unit;
    bool Free;
    QByteArray Caption;
    bool IsClosing = false;
};

// Hooks of fake windows for one test; the real ones are put back after it.
class FakeWebHooks {
public:
    FakeWebHooks()
        : m_saved(OmbrellWebHooks())
    {
        TOmbrellWebHooks& hooks = OmbrellWebHooks();
        hooks.OpenWindow = [this](TOmbrell& unit, bool free) -> IOmbrellWebWindow* {
            if (NoBrowser)
                return nullptr;
            Windows.push_back(std::make_unique<TFakeWebWindow>(&unit, free));
            return Windows.back().get();
        };
        hooks.OpenUrl = [this](const QByteArray& url) {
            Urls.append(url);
            return !NoDesktopBrowser;
        };
        hooks.CloseWindows = [this](const QList<IOmbrellWebWindow*>& windows) {
            ++Batches;
            for (IOmbrellWebWindow* w : windows)
                static_cast<TFakeWebWindow*>(w)->Close();
        };
        hooks.ReleaseWindows = [this](const QList<IOmbrellWebWindow*>& windows) {
            for (IOmbrellWebWindow* w : windows)
                static_cast<TFakeWebWindow*>(w)->Unit = nullptr;
            Released += int(windows.size());
        };
        hooks.RestoreMainWindow = [this] { ++Restores; };
    }
    ~FakeWebHooks() { OmbrellWebHooks() = m_saved; }
    // No window can be made, as in a build without an embedded browser.
    bool NoBrowser = false;
    // The desktop takes no address, as on a machine without a browser.
    bool NoDesktopBrowser = false;
    std::vector<std::unique_ptr<TFakeWebWindow>> Windows;
    QList<QByteArray> Urls;
    int Batches = 0;
    int Released = 0;
    int Restores = 0;

private:
    TOmbrellWebHooks m_saved;
};
