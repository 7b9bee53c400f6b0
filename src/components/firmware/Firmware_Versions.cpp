#include "firmware/Firmware_Versions.h"

int CompareVersionText(const QByteArray&, const QByteArray&) { return 0; }
bool IsNewerVersionText(const QByteArray&, const QByteArray&) { return false; }
bool IsSameVersionText(const QByteArray&, const QByteArray&) { return false; }
bool IsNewerVersionNumber(const QByteArray&, const QByteArray&) { return false; }
bool IsSameVersionNumber(const QByteArray&, const QByteArray&) { return false; }
QDate ReadCodeDate(const QByteArray&, int) { return {}; }
int CompareCodeDates(const QDate&, const QDate&) { return 0; }
bool IsNewerDate(const QByteArray&, const QByteArray&) { return false; }
bool IsSameDate(const QByteArray&, const QByteArray&) { return false; }
bool IsNewerDateSet(const QByteArray&, const QByteArray&) { return false; }
bool IsSameDateSet(const QByteArray&, const QByteArray&) { return false; }
void ClassifyCodecCardDate(const QByteArray&, int& generation, bool& known)
{
    generation = 0;
    known = false;
}
