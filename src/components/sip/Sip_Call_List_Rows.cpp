/*
 * Turns the active SIP calls of the units into text rows that a list can show and sort. Mirrored
 * calls are removed from the call collection itself, so that step has to come before the rows are
 * made. SipCallRowOf then builds each row and asks the owner function it is given for the unit
 * behind each end; SipUserAgentOwner can supply that answer. The functions keep no state between
 * calls.
 */
#include "sip/Sip_Call_List_Rows.h"

#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"
#include "sip/Sip_Unit_Operations.h"
#include "sip/Sip_Window_Rules.h"
#include "wire/Byte_Order.h"

#include <algorithm>

void RemoveMirroredSipCalls(TSipActiveCallCollection& calls)
{
    // Running backwards keeps the remaining indexes valid, because a deletion only moves items
    // behind i. With A to B at 0 and B to A at 1, item 1 goes and item 0 stays.
    for (int i = calls.Count() - 1; i > 0; --i) {
        const TSipActiveCallItem* call = calls.Items(i);
        for (int j = 0; j < i; ++j) {
            const TSipActiveCallItem* earlier = calls.Items(j);
            if (earlier->LocalUserAgent == call->RemoteUserAgent && earlier->RemoteUserAgent == call->LocalUserAgent) {
                calls.Delete(i);
                // The deleted item is the one call points to, so the inner loop must not go on.
                break;
            }
        }
    }
}

QString SipDirectionText(int direction)
{
    switch (direction) {
    case 0:
        return QStringLiteral("Transmit");
    case 1:
        return QStringLiteral("Receive");
    case 2:
        return QStringLiteral("Bi-directional");
    }
    return QString();
}

namespace {

// The IP slots whose local SIP users name a unit of this model.
QList<int> SearchedSlots(TQelUnitType type)
{
    const TUnitSipTraits sip = UnitSipTraits(type);
    QList<int> found;
    for (int slot = 0; slot < 16; ++slot)
        if (sip.HasSlot(slot))
            found.append(slot);
    return found;
}

} // namespace

QString SipUserAgentOwner(const QByteArray& userAgent, const QList<TAbstractQelUnit*>& units)
{
    QString owner = QStringLiteral("(Unknown Unit)");
    if (userAgent.isEmpty())
        return owner; // an empty text would match every unset user
    for (TAbstractQelUnit* unit : units) {
        // Null entries and units without SIP operations are passed over.
        ISipUnitOperations* sip = unit ? unit->SipOperations() : nullptr;
        if (!sip)
            continue;
        bool found = false;
        for (int slot : SearchedSlots(unit->QelUnitType())) {
            QList<TSipLocalUser> users;
            sip->GetSipLocalUsers(slot, users);
            for (const TSipLocalUser& user : users)
                found = found || user.Address == userAgent;
        }
        if (found)
            owner = QLatin1Char('(') + QString::fromLatin1(unit->ShortDescription()) + QLatin1Char(')');
    }
    return owner;
}

TSipCallRow SipCallRowOf(const TSipActiveCallItem& call, const std::function<QString(const QByteArray&)>& owner)
{
    TSipCallRow row;
    row.Caption = QString::fromLatin1(call.LocalUserAgent);
    // The order is fixed: list column k shows sub-item k - 1, and CompareSipCallRows counts on the
    // RTP port being column 4.
    row.SubItems = {
        QString::fromLatin1(SipCallStateText(call.CallState)),
        QString::fromLatin1(call.RemoteUserAgent),
        SipDirectionText(call.Direction),
        call.RtpPort <= 0 ? QStringLiteral("Auto") : QString::number(call.RtpPort),
        QString::fromLatin1(call.AlgorithmText),
        SipCallStatusText(call.CallState, call.ErrorCode, call.Attempt),
        owner(call.LocalUserAgent),
        owner(call.RemoteUserAgent),
    };
    row.RtpPort = call.RtpPort;
    row.CallState = call.CallState;
    row.ErrorCode = call.ErrorCode;
    row.AudioCard = call.AudioCard;
    row.Unit = call.Unit;
    return row;
}

int CompareSipCallRows(const TSipCallRow& a, const TSipCallRow& b, int column)
{
    if (column == 4) {
        // Every port of 0 or less is shown as "Auto", so -1 and 0 are made equal here and both
        // come before 5004.
        const int pa = std::max(a.RtpPort, 0);
        const int pb = std::max(b.RtpPort, 0);
        return pa < pb ? -1 : (pa > pb ? 1 : 0);
    }
    // value() gives an empty text for a column that does not exist, so such rows compare as equal
    // and keep their order.
    const QString& ta = column == 0 ? a.Caption : a.SubItems.value(column - 1);
    const QString& tb = column == 0 ? b.Caption : b.SubItems.value(column - 1);
    return ta.compare(tb, Qt::CaseSensitive);
}

void SortSipCallRows(QList<TSipCallRow>& rows, int column, bool descending)
{
    std::stable_sort(rows.begin(), rows.end(), [column, descending](const TSipCallRow& a, const TSipCallRow& b) {
        const int c = CompareSipCallRows(a, b, column);
        // Turning the test round, instead of reversing the sorted list, keeps equal rows in their
        // earlier order in both directions.
        return descending ? c > 0 : c < 0;
    });
}

int SipCallStateImage(int callState)
{
    switch (callState) {
    case 1:
    case 2:
        return 3;
    case 3:
        return 0;
    case 4:
        return 2;
    // State 0 and any unknown state share this picture.
    default:
        return 1;
    }
}
