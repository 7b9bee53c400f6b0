#include "Test_Environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramFolders::TempProgramFolders()
    : m_oldData(qgetenv("QUINTARA_DATA_DIR")), m_oldConfig(qgetenv("QUINTARA_CONFIG_DIR"))
{
    qputenv("QUINTARA_DATA_DIR", m_data.path().toLocal8Bit());
    qputenv("QUINTARA_CONFIG_DIR", m_config.path().toLocal8Bit());
}

TempProgramFolders::~TempProgramFolders()
{
    qputenv("QUINTARA_DATA_DIR", m_oldData);
    qputenv("QUINTARA_CONFIG_DIR", m_oldConfig);
}

QString TempProgramFolders::DataFolder() const
{
    return m_data.path() + QLatin1Char('/');
}

QString TempProgramFolders::ConfigFolder() const
{
    return m_config.path() + QLatin1Char('/');
}

void TempProgramFolders::WriteDataFile(const QString& name, const QByteArray& contents) const
{
    const QString path = DataFolder() + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
}
