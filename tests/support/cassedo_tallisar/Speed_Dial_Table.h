#pragma once
// The speed-dial directory table as a deployment makes it (the program makes
// none): ID assigned on insert, every text column nullable but NAME.
#include <QByteArray>

inline QByteArray SpeedDialTableSql(const QByteArray& database)
{
    QByteArray dials;
    for (int channel = 1; channel <= 8; ++channel)
        dials += " DIAL" + QByteArray::number(channel) + " VARCHAR(255) NULL,";
    return "USE " + database + ";\n"
           "DROP TABLE IF EXISTS JOURNALIST_PANEL_LOOKUP;\n"
           "CREATE TABLE JOURNALIST_PANEL_LOOKUP (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
           " NAME VARCHAR(255) NOT NULL, LOCATION VARCHAR(255) NULL, IP_ADDR VARCHAR(255) NULL,"
        + dials + " AUDIO_PROFILE INT NULL, CONTACT_NAME VARCHAR(255) NULL, CONTACT_PHONE VARCHAR(255) NULL,"
                  " KEY NAME_LOCATION (NAME, LOCATION)) CHARACTER SET latin1;\n";
}
