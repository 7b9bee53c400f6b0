#pragma once
#include "settings/KCS_Global.h"
#include "Test_Environment.h"
#include "stores/User_Factory.h"

#include <QFile>
#include <gtest/gtest.h>

inline TUser_Record User(const char* name, const char* password, TUser_Type level = utNormal,
                         const char* realName = "", const char* department = "")
{
    return TUser_Record{name, realName, password, department, level};
}

// A fresh data folder and registry per test, the signed-in user reset, and a
// low hash iteration count so that every test stays fast.
class UsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDataFolderCache();
        m_oldIterations = UserPasswordHashIterations();
        SetUserPasswordHashIterations(1000);
        CurrentUserName.clear();
        CurrentUserLevel = utReadOnly;
    }
    void TearDown() override
    {
        SetUserPasswordHashIterations(m_oldIterations);
        ResetDataFolderCache();
    }

    QString UserFile() const { return folders.DataFolder() + QStringLiteral("user.dat"); }
    QByteArray UserFileBytes() const
    {
        QFile f(UserFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteUserFile(const QByteArray& bytes) const { folders.WriteDataFile(QStringLiteral("user.dat"), bytes); }
    // A file of records written as given: passwords stay as they are (plain
    // text, as older files hold them).
    void WriteRecords(const QList<TUser_Record>& records) const
    {
        QByteArray bytes;
        for (const TUser_Record& r : records)
            bytes += EncodeUserRecord(r);
        WriteUserFile(bytes);
    }

    TempProgramFolders folders;

private:
    int m_oldIterations = 0;
};
