#pragma once
// Helpers of the batch firmware window tests: release files written in the
// test, and the window's boxes answered and recorded.
#include "firmware_window/Batch_Firmware_Update_Form.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QString>

namespace BatchTest {

inline QByteArray Le32(qint32 value)
{
    const quint32 v = quint32(value);
    const char bytes[] = { char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff) };
    return QByteArray(bytes, 4);
}

inline QByteArray Sized(const QByteArray& bytes)
{
    return Le32(qint32(bytes.size())) + bytes;
}

struct TImage {
    QByteArray Name;
    QByteArray Data;
};

struct TPackage {
    QByteArray UnitType;
    QByteArray SubType;
    QByteArray Version;
    QList<TImage> Images;
};

// A release file of the packages, its header describing it as Description.
inline bool WriteRelease(const QString& path, const QList<TPackage>& packages,
    const QByteArray& description = "Spring release")
{
    QByteArray bytes = "qelkovar" + Sized("<ContentDescription>" + description + "</ContentDescription>");
    for (const TPackage& p : packages) {
        QByteArray text = "<ContentDescription>" + p.SubType + "</ContentDescription><Version>" + p.Version
            + "</Version><UnitType>" + p.UnitType + "</UnitType><SubType>" + p.SubType + "</SubType><ImageFiles>";
        for (const TImage& image : p.Images)
            text += "<Image><FileName>" + image.Name + "</FileName><Compression>No</Compression></Image>";
        QByteArray package = "qelimage" + Sized(text + "</ImageFiles>");
        for (const TImage& image : p.Images)
            package += Sized(image.Data);
        bytes += Sized(package);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Answers the window's boxes: questions from Answers in turn (Yes once
// they run out), and keeps every text shown.
struct TBoxes {
    QList<QString> Texts;
    QList<QMessageBox::Icon> Icons;
    QList<QMessageBox::StandardButton> Answers;

    void Attach(TBatch_Firmware_Update_Form& form)
    {
        form.Box = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
            Texts.append(text);
            Icons.append(icon);
            if (!(buttons & QMessageBox::Yes))
                return QMessageBox::Ok;
            return Answers.isEmpty() ? QMessageBox::Yes : Answers.takeFirst();
        };
    }
    QString Last() const { return Texts.isEmpty() ? QString() : Texts.last(); }
};

} // namespace BatchTest
