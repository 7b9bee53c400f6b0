#pragma once
// The rows of the SIP call list without a window: one row per call (a call
// between two managed units is listed once), its texts, the unit that owns
// each user agent, and the order of the rows by a column.
#include "sip/Sip_Collections.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TAbstractQelUnit;

// Going from the last call to the first, removes a call when an earlier one
// has its remote user agent as local and its local user agent as remote
// (the same call seen from its other end keeps the earlier entry).
void RemoveMirroredSipCalls(TSipActiveCallCollection& calls);

// "Transmit", "Receive" or "Bi-directional" (empty for other values).
QString SipDirectionText(int direction);

// The unit that owns a user agent: "(" + short description + ")" of the last
// unit whose local SIP users hold it (a Kova rack: the users of slots 7 and
// 8; Zenthar, Tallisar and Cassedo units: slot 8; other models are not
// searched), else "(Unknown Unit)"; an empty user agent has no owner.
QString SipUserAgentOwner(const QByteArray& userAgent, const QList<TAbstractQelUnit*>& units);

// The texts of one row: the caption (local user agent) and eight sub-items:
// 0 state text, 1 remote user agent, 2 direction, 3 RTP port ("Auto" for 0
// or less), 4 algorithm, 5 status line, 6 owner of the local user agent,
// 7 owner of the remote one.
struct TSipCallRow {
    QString Caption;
    QStringList SubItems;
    int RtpPort = 0;
    int CallState = 0;
    int ErrorCode = 0;
    int AudioCard = 0;
    TAbstractQelUnit* Unit = nullptr;
};
TSipCallRow SipCallRowOf(const TSipActiveCallItem& call, const std::function<QString(const QByteArray&)>& owner);

// Compares two rows by a column (0 caption, k = 1..4 sub-item k - 1):
// texts exactly and case-sensitively, the "RTP Port" column as a number
// ("Auto" first). Negative, 0 or positive.
int CompareSipCallRows(const TSipCallRow& a, const TSipCallRow& b, int column);
// Sorts rows by a column, stable, descending when asked.
void SortSipCallRows(QList<TSipCallRow>& rows, int column, bool descending);

// The state icon of a row: 0 connected, 1 disconnected, 2 busy, 3 ringing or
// trying (an error draws icon 2 over it).
int SipCallStateImage(int callState);
