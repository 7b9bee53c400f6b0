#pragma once
// The certificates an administrator has accepted for Ombrell units' web
// interfaces: one SHA-256 fingerprint per unit serial number, kept in the
// data folder ("OmbrellCertificates.txt", a line "serial fingerprint" each).
// A certificate the browser does not trust is refused unless its
// fingerprint is the one accepted for that unit.
#include <QByteArray>
#include <QString>

namespace OmbrellCertificates {

// The file in the data folder.
QString StorePath();
// Whether the fingerprint is the one accepted for the serial number.
bool IsAccepted(const QByteArray& serial, const QByteArray& fingerprint);
// Keeps the fingerprint for the serial (replacing an earlier one). False,
// with Error, when the serial or fingerprint cannot be kept (empty, blanks
// or line breaks in it) or the file cannot be written.
bool Accept(const QByteArray& serial, const QByteArray& fingerprint, QByteArray* error = nullptr);

} // namespace OmbrellCertificates
