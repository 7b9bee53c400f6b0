// The rows of the SIP call list: a call seen from both ends is listed once,
// the unit owning a user agent, the row texts and the order by column.
#include "Sip_Test_Unit.h"
#include "sip/Sip_Call_List_Rows.h"

#include <gtest/gtest.h>

namespace {

void AddCall(TSipActiveCallCollection& calls, const char* local, const char* remote, int port = 0)
{
    TSipActiveCallItem* call = calls.Add();
    call->LocalUserAgent = local;
    call->RemoteUserAgent = remote;
    call->RtpPort = port;
}

TEST(SipCallListRows, ACallSeenFromBothEndsIsListedOnce)
{
    TSipActiveCallCollection calls;
    AddCall(calls, "sip:a@x.y", "sip:b@x.y");
    AddCall(calls, "sip:c@x.y", "sip:d@x.y");
    AddCall(calls, "sip:b@x.y", "sip:a@x.y"); // the first call from its far end
    AddCall(calls, "sip:a@x.y", "sip:d@x.y"); // shares one end only
    AddCall(calls, "sip:d@x.y", "sip:c@x.y");
    RemoveMirroredSipCalls(calls);
    QStringList left;
    for (int i = 0; i < calls.Count(); ++i)
        left << QString::fromLatin1(calls.Items(i)->LocalUserAgent + ">" + calls.Items(i)->RemoteUserAgent);
    EXPECT_EQ(left, QStringList({ "sip:a@x.y>sip:b@x.y", "sip:c@x.y>sip:d@x.y", "sip:a@x.y>sip:d@x.y" }));
}

TEST(SipCallListRows, OwnerOfAUserAgent)
{
    TSipTestUnit kova(utKova, "Rack 1");
    TSipTestUnit cassedo(utCassedo, "Van");
    TSipTestUnit second(utKova, "Rack 2");
    TSipTestUnit mivane(utMivane, "Mivane");
    kova.Users[3].Address = "sip:shared@x.y";
    cassedo.Users[0].Address = "sip:van@x.y";
    second.Users[5].Address = "sip:shared@x.y";
    mivane.Users[0].Address = "sip:mivane@x.y";
    const QList<TAbstractQelUnit*> units { &kova, &cassedo, &second, &mivane };
    const struct {
        const char* Agent;
        const char* Owner;
    } cases[] = {
        { "sip:van@x.y", "(Van)" },
        { "sip:shared@x.y", "(Rack 2)" },        // the last unit that holds it names it
        { "sip:mivane@x.y", "(Unknown Unit)" },  // models that are not searched
        { "sip:nobody@x.y", "(Unknown Unit)" },
        { "", "(Unknown Unit)" }, // unset users hold no agent
    };
    for (const auto& c : cases)
        EXPECT_EQ(SipUserAgentOwner(c.Agent, units).toStdString(), c.Owner) << c.Agent;
}

TEST(SipCallListRows, RowTextsAndOrder)
{
    TSipActiveCallItem call;
    call.LocalUserAgent = "sip:l@x.y";
    call.RemoteUserAgent = "sip:r@x.y";
    call.CallState = 2;
    call.ErrorCode = 6;
    call.Attempt = 2;
    call.Direction = 1;
    call.RtpPort = -1;
    call.AlgorithmText = "Linear 16-Bit - 22 kHz - Stereo - 1536 kbps";
    const TSipCallRow row = SipCallRowOf(call, [](const QByteArray& agent) { return "(" + QString(agent) + ")"; });
    EXPECT_EQ(row.Caption, "sip:l@x.y");
    EXPECT_EQ(row.SubItems, QStringList({ "Trying", "sip:r@x.y", "Receive", "Auto",
                                "Linear 16-Bit - 22 kHz - Stereo - 1536 kbps",
                                "Status: Trying (Error, Call timed out) (attempt 2)", "(sip:l@x.y)", "(sip:r@x.y)" }));

    // Ports sort as numbers ("Auto" first); text columns exactly and case-sensitively.
    QList<TSipCallRow> rows;
    for (const auto& [caption, port] : { std::pair { "b", 5070 }, { "B", 0 }, { "a", 600 }, { "c", 10000 } }) {
        TSipActiveCallItem item;
        item.LocalUserAgent = caption;
        item.RtpPort = port;
        rows.append(SipCallRowOf(item, [](const QByteArray&) { return QString(); }));
    }
    auto captions = [&rows] {
        QString text;
        for (const TSipCallRow& r : rows)
            text += r.Caption;
        return text.toStdString();
    };
    SortSipCallRows(rows, 4, false);
    EXPECT_EQ(captions(), "Babc");
    SortSipCallRows(rows, 4, true);
    EXPECT_EQ(captions(), "cbaB");
    SortSipCallRows(rows, 0, false);
    EXPECT_EQ(captions(), "Babc");
    // State icons: connected 0, disconnected 1, busy 2, ringing and trying 3.
    const int images[] = { 1, 3, 3, 0, 2, 1 };
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(SipCallStateImage(state), images[state]) << state;
}

} // namespace
