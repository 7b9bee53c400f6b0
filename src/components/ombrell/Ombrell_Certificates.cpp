/*
 * Keeps the accepted fingerprints in a text file and no copy in memory: each question reads the
 * file afresh, and accepting one reads all entries, replaces one and writes them all back. Plain
 * guards both ways, since a blank inside a value would break the two-part lines.
 */
#include "ombrell/Ombrell_Certificates.h"

#include "settings/KCS_Global.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>

namespace OmbrellCertificates {

namespace {

bool Plain(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 200)
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as control characters.
    for (char c : text)
        if (quint8(c) <= ' ' || quint8(c) == 0x7F)
            return false;
    return true;
}

QMap<QByteArray, QByteArray> ReadStore()
{
    QMap<QByteArray, QByteArray> accepted;
    QFile file(StorePath());
    if (!file.open(QIODevice::ReadOnly))
        return accepted;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() == 2 && Plain(parts[0]) && Plain(parts[1]))
            accepted.insert(parts[0], parts[1]);
    }
    return accepted;
}

} // namespace

QString StorePath() { return GetDataFolder() + QStringLiteral("OmbrellCertificates.txt"); }

bool IsAccepted(const QByteArray& serial, const QByteArray& fingerprint)
{
    // An unknown serial reads as an empty value, which an empty fingerprint would equal; Plain
    // refuses that first.
    if (!Plain(serial) || !Plain(fingerprint))
        return false;
    return ReadStore().value(serial) == fingerprint;
}

bool Accept(const QByteArray& serial, const QByteArray& fingerprint, QByteArray* error)
{
    const auto fail = [error](const QByteArray& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!Plain(serial) || !Plain(fingerprint))
        return fail("The unit's serial number or the certificate's fingerprint cannot be kept");
    QMap<QByteArray, QByteArray> accepted = ReadStore();
    accepted.insert(serial, fingerprint);
    QDir().mkpath(GetDataFolder());
    // QSaveFile replaces the old file only in commit, which also reports earlier write errors, so
    // a failed save leaves the old entries in place.
    QSaveFile file(StorePath());
    if (!file.open(QIODevice::WriteOnly))
        return fail("Could not write " + StorePath().toLocal8Bit() + ": " + file.errorString().toLocal8Bit());
    for (auto it = accepted.cbegin(); it != accepted.cend(); ++it)
        file.write(it.key() + ' ' + it.value() + '\n');
    if (!file.commit())
        return fail("Could not write " + StorePath().toLocal8Bit() + ": " + file.errorString().toLocal8Bit());
    return true;
}

} // namespace OmbrellCertificates
