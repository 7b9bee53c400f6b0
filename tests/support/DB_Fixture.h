/*
 * SetUp drops and remakes the test's database, builds a module for it and connects, and a failure
 * at either step ends the set-up before the test body runs.
 */
#pragma once
// A database module connected to the program's test server, on a database
// of its own with the program's tables.
#include "MariaDB_Server.h"
#include "database/Data_NMS_DB_Connect.h"

#include <gtest/gtest.h>
#include <memory>

inline std::unique_ptr<TdtmNMS_DB_Connect> NewModule(const QByteArray& database, quint16 port = 0)
{
    auto db = std::make_unique<TdtmNMS_DB_Connect>();
    db->SetHostname(TMariaDB_Server::Host());
    db->SetUsername(TMariaDB_Server::User());
    db->SetDatabase(database);
    // Port 0 selects the shared server's port; a test may pass another one.
    db->Client()->Port = port ? port : TMariaDB_Server::Shared().Port();
    db->Client()->ConnectTimeout = 2;
    db->Client()->ReadTimeout = 2;
    db->Client()->WriteTimeout = 2;
    return db;
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB();
        ASSERT_TRUE(TMariaDB_Server::Shared().CreateNmsDatabase(Database()))
            << TMariaDB_Server::Shared().Error().toStdString();
        db = NewModule(Database());
        ASSERT_TRUE(db->Connect(TMariaDB_Server::Password())) << db->LastConnectError.constData();
    }
    static QByteArray Database()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite DatabaseTest with test Load/1 gives t_DatabaseTest_Load_1. The cut to 60 stays
        // under MariaDB's limit of 64 characters, so long names must differ before it.
        QByteArray name = QByteArray("t_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (!isalnum(uchar(c)))
                c = '_';
        return name.left(60);
    }
    std::unique_ptr<TdtmNMS_DB_Connect> db;
};
