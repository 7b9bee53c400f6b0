// Unit sign-in (challenge and digest over the unit protocol) and the lock
// query that tells copies of the program on the same network apart.
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Password_Cache.h"
#include "base/Unit_SignIn_Prompt.h"
#include "base/Unit_SignIn_Records.h"
#include "platform/System_Info.h"
#include "platform/Tick_Source.h"
#include "util/Console.h"

#include <QUdpSocket>
#include <utility>

namespace {
// The same Latin-1 bytes key the password cache, go into the sign-in response and name this user
// in a lock answer, so the three agree on one spelling.
QByteArray SignedInUser()
{
    return CurrentUserName.toLatin1();
}
} // namespace

// ---- Starting and ending ----------------------------------------------------------------

void TAbstractQelUnit::StartSignIn(bool openViewAfter, bool silent)
{
    // Both flags outlive this call: on success HandleAuthResult reads the first to open the view,
    // and the second keeps a timeout or a refusal from showing a message or a prompt.
    m_openViewAfterSignIn = openViewAfter;
    m_silentSignIn = silent;
    m_unitPassword = GetCachedPassword();
    if (!m_unitPassword.isEmpty()) {
        m_cachedUnitPassword = true;
        SignIn(m_unitPassword);
        return;
    }
    if (silent)
        return;
    // An open prompt is shown again rather than joined by a second one.
    if (m_signInPrompt) {
        m_signInPrompt->ShowPrompt();
        return;
    }
    if (!UnitEventSinks().CreateSignInPrompt) {
        Console().AddWarning(m_ipAddress + " requires a sign-in and no password prompt can be shown");
        return;
    }
    m_signInPrompt = UnitEventSinks().CreateSignInPrompt(this, QByteArray(), false);
}

// True means that an attempt has started, not that it succeeded: the outcome reaches
// HandleAuthResult or CheckSignInRetry later.
bool TAbstractQelUnit::StartCachedSignIn()
{
    if (GetCachedPassword().isEmpty())
        return false;
    StartSignIn(false, true);
    return true;
}

void TAbstractQelUnit::SignIn(const QByteArray& password)
{
    Wake(); // the ticks retry it
    m_unitPassword = password;
    RequestAuthChallenge();
    m_signInEnabled = false;
    m_signOutEnabled = false;
    // The request sent above counts as the first attempt. With SignInAttempts at 3, requests would
    // leave at 0, 1 and 2 intervals, and CheckSignInRetry would give up at 3.
    m_signInRetries = 0;
    m_signInWaiting = true;
    m_signInRetryDeadline = platform::GetTickCount64() + SignInRetryInterval;
}

// Forgets the cached password as well, so the next StartSignIn has to ask for one.
// ClearAuthentication sends nothing and leaves the cache alone.
void TAbstractQelUnit::SignOut()
{
    if (!RequiresAuthentication() || !m_authenticated)
        return;
    DropSignIn();
    SendSignOut();
    TUnitPasswordCache::Instance().Remove(SignedInUser(), m_serialNumber);
}

void TAbstractQelUnit::ClearAuthentication()
{
    if (m_authenticated)
        DropSignIn();
}

// Keyed by user and serial number, not by address, so the serial number has to be known first.
// Callers take an empty result as no password stored.
QByteArray TAbstractQelUnit::GetCachedPassword() const
{
    return TUnitPasswordCache::Instance().Get(SignedInUser(), m_serialNumber);
}

void TAbstractQelUnit::StoreCachedPassword()
{
    TUnitPasswordCache::Instance().Store(SignedInUser(), m_serialNumber, m_unitPassword);
}

void TAbstractQelUnit::SignInPromptClosed(IUnitSignInPrompt* prompt)
{
    // Compared first, so that a late close of an earlier prompt does not clear the pointer to a
    // newer one.
    if (m_signInPrompt == prompt)
        m_signInPrompt = nullptr;
}

// ---- The exchange -----------------------------------------------------------------------

void TAbstractQelUnit::CheckSignInRetry()
{
    if (!m_signInWaiting || platform::GetTickCount64() < m_signInRetryDeadline)
        return;
    if (++m_signInRetries < SignInAttempts) {
        // Counted from the old deadline, not from now, so a late call does not stretch the whole
        // wait.
        m_signInRetryDeadline += SignInRetryInterval;
        RequestAuthChallenge();
        return;
    }
    // Cleared before anything is shown: a challenge or result that arrives after this is ignored.
    m_signInWaiting = false;
    m_signInEnabled = true;
    if (m_silentSignIn)
        return;
    ShowMessage("Unable to authenticate with the unit. Authentication request timed out");
    if (m_destroying)
        return;
    if (m_signInPrompt)
        m_signInPrompt->MakeUsable();
    else if (UnitEventSinks().CreateSignInPrompt)
        m_signInPrompt = UnitEventSinks().CreateSignInPrompt(this, QByteArray(), false);
}

void TAbstractQelUnit::HandleAuthChallenge(TDatagramStream& stream)
{
    // Only a sign-in of ours is answered: the password's digest is not
    // handed out on any unit's asking.
    if (!m_signInWaiting) {
        Console().AddWarning("Sign-in challenge from " + m_ipAddress + " while no sign-in was waiting; ignored");
        stream.Seek(stream.Size());
        return;
    }
    // A challenge shorter than ChallengeSize is taken as far as it goes, without reading past the
    // datagram.
    const int n = qMin(stream.Remaining(), SignInRecord::ChallengeSize);
    const QByteArray challenge(stream.Current(), n);
    stream.Skip(n);
    // m_signInWaiting stays set: it ends with the result, and if the response is lost the retry
    // asks for a new challenge.
    SendAuthResponse(SignInRecord::BuildResponseBody(challenge, SignedInUser(), m_unitPassword));
}

void TAbstractQelUnit::HandleAuthResult(TDatagramStream& stream)
{
    const quint8 result = stream.ReadU8();
    if (!m_signInWaiting) {
        Console().AddWarning("Sign-in result from " + m_ipAddress + " while no sign-in was waiting; ignored");
        return;
    }
    m_signInWaiting = false;
    if (result == 1) {
        m_authenticated = true;
        m_signOutEnabled = true;
        // The member is emptied before the prompt closes, so a SignInPromptClosed call from inside
        // ClosePrompt finds nothing to clear. RememberPassword is read while the prompt is still
        // open.
        if (IUnitSignInPrompt* prompt = std::exchange(m_signInPrompt, nullptr)) {
            prompt->LeaveWaiting();
            m_cachedUnitPassword = prompt->RememberPassword();
            prompt->ClosePrompt();
            if (m_cachedUnitPassword)
                StoreCachedPassword();
        }
        if (m_openViewAfterSignIn) {
            m_openViewAfterSignIn = false;
            OpenView();
        }
        return;
    }
    m_authenticated = false;
    m_signInEnabled = true;
    if (m_silentSignIn)
        return;
    if (m_signInPrompt) {
        ShowMessage("Unit authentication failed.");
        // Tested again because the prompt may have closed while the message was showing.
        if (m_signInPrompt)
            m_signInPrompt->MakeUsable();
    } else if (UnitEventSinks().CreateSignInPrompt) {
        m_signInPrompt = UnitEventSinks().CreateSignInPrompt(this, m_unitPassword, m_cachedUnitPassword);
    }
}

void TAbstractQelUnit::HandleSignedOut(TDatagramStream&)
{
    DropSignIn();
    CloseView();
}

// ---- Lock query -------------------------------------------------------------------------

// The shared socket keeps broadcast off; a lock record switches it on for
// its own send only.
qint64 TAbstractQelUnit::BroadcastDatagram(const QByteArray& record)
{
    QUdpSocket* socket = SharedClientSocket();
    SetSocketBroadcast(socket, true);
    const qint64 sent
        = TransmitDatagram(socket, record.constData(), int(record.size()), QHostAddress::Broadcast, ReplyPort);
    SetSocketBroadcast(socket, false);
    return sent;
}

void TAbstractQelUnit::SendLockQuery()
{
    if (IsEmulated() || m_serialNumber.isEmpty())
        return;
    const QByteArray record = LockRecord::BuildQuery(m_serialNumber);
    if (BroadcastDatagram(record) < 0)
        Console().AddWarning("Lock query for unit " + m_serialNumber + " could not be broadcast");
}

void TAbstractQelUnit::HandleLockBroadcast(const QHostAddress& peer, quint16, TDatagramStream& stream)
{
    // The record starts with the frame header the stream stands behind.
    const int start = qMax(0, stream.Position() - 8);
    const LockRecord::TParsed r = LockRecord::Parse(stream.Data() + start, stream.Size() - start);
    if (!r.Valid || r.Serial != m_serialNumber || m_serialNumber.isEmpty())
        return;
    if (r.Flag == LockRecord::Answer) {
        m_lockedByMachine = r.Computer;
        m_lockedByUser = r.User;
        // While m_remoteLock is set, further answers just refresh the two names above.
        if (!m_remoteLock) {
            Console().AddLine("Unit " + m_serialNumber + " (" + m_ipAddress + ") is open on " + r.Computer
                + " (" + peer.toString().toLatin1() + ") by user " + r.User + "; it is read-only here");
            RemoteLockDetected();
        }
        return;
    }
    // A copy answers when it has the view open and is not itself locked out by another.
    if (r.Flag != LockRecord::Query || !IsViewOpenQuietly() || m_remoteLock)
        return;
    const QByteArray answer = LockRecord::MakeAnswer(QByteArray(stream.Data() + start, LockRecord::Size),
        platform::ComputerName().toLatin1(), SignedInUser());
    if (BroadcastDatagram(answer) < 0)
        Console().AddWarning("Lock answer for unit " + m_serialNumber + " could not be broadcast");
}
