#pragma once
// The operator of the unit menu tests: answers questions and input boxes
// from a script and records every box, prompt and dialog.
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Menu.h"
#include "Unit_Test_Support.h"

#include <QTemporaryDir>

struct ShownBox {
    IUnitMenuHost::TBox Kind;
    QByteArray Text;
    bool Question;
};

class ScriptedHost : public IUnitMenuHost {
public:
    void Message(TBox box, const QByteArray& text) override { Boxes.push_back({ box, text, false }); }
    bool Question(TBox box, const QByteArray& text) override
    {
        Boxes.push_back({ box, text, true });
        return Answers.isEmpty() ? true : Answers.takeFirst();
    }
    bool InputQuery(const QByteArray& caption, const QByteArray& prompt, QByteArray& value) override
    {
        Prompts.append(caption + "|" + prompt + "|" + value);
        if (Inputs.isEmpty())
            return false; // cancelled
        value = Inputs.takeFirst();
        return true;
    }
    void ConfigurationDialog(TAbstractQelUnit&, TConfigurationMode mode) override { Dialogs.append(mode); }

    QByteArray LastText() const { return Boxes.empty() ? QByteArray() : Boxes.back().Text; }

    std::vector<ShownBox> Boxes;
    QList<bool> Answers;     // Yes/No, in order; none left: Yes
    QList<QByteArray> Inputs; // input answers, in order; none left: cancelled
    QList<QByteArray> Prompts;
    QList<TConfigurationMode> Dialogs;
};

// A unit with a reboot refusal of its choice that records what it tells
// the unit about its name.
class MenuUnit : public TTestUnit {
public:
    using TTestUnit::TTestUnit;
    bool CanReboot(QByteArray& reason) override
    {
        reason = RebootRefusal;
        return RebootRefusal.isEmpty();
    }
    void DescriptionChanged() override { Described.append(ShortDescription()); }
    QByteArray RebootRefusal;
    QList<QByteArray> Described;
};

// Runs the unit's item of a caption.
inline void RunCaption(TAbstractQelUnit& unit, const QByteArray& caption, IUnitMenuHost& host)
{
    TUnitMenuItem item;
    item.Caption = caption;
    item.Command = UnitCommandOf(caption);
    unit.RunMenuItem(item, host);
}

// Sets the signed-in user's level for the life of the object.
class ScopedUserLevel {
public:
    explicit ScopedUserLevel(TUser_Type level, bool monitor = false)
        : m_level(CurrentUserLevel)
        , m_monitor(MonitorMode)
    {
        CurrentUserLevel = level;
        MonitorMode = monitor;
    }
    ~ScopedUserLevel()
    {
        CurrentUserLevel = m_level;
        MonitorMode = m_monitor;
    }

private:
    TUser_Type m_level;
    bool m_monitor;
};

// A stand-in for the configuration tool: a script that writes its
// arguments, one a line, to <script>.args, prints Output and exits with
// ExitCode.
inline QString WriteFakeTool(const QTemporaryDir& dir, const QByteArray& output, int exitCode)
{
    const QString path = dir.filePath(QStringLiteral("ConfigManager"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat <<'END_OF_OUTPUT'\n" + output
        + "\nEND_OF_OUTPUT\nexit " + QByteArray::number(exitCode) + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A configuration tool that runs Body (shell lines) as it is.
inline QString WriteToolScript(const QTemporaryDir& dir, const QByteArray& body)
{
    const QString path = dir.filePath(QStringLiteral("ConfigManager"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

inline QByteArray FakeToolArguments(const QString& tool)
{
    QFile file(tool + QStringLiteral(".args"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the ConfigManagerPath setting at Tool.
inline void UseTool(const TempProgramFolders& folders, const QString& tool)
{
    folders.WriteDataFile(QStringLiteral("ConfigOptions.ini"),
        "[ConfigOptions]\r\nConfigManagerPath=" + tool.toLocal8Bit() + "\r\n");
}
