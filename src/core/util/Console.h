#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>

// The diagnostic console: one-line reports of protocol and file problems
// ("Error : ...", "Warning : ..."). Writers never wait for it and need no
// window; every line is also written to stderr. The console window shows
// the lines and follows lineAdded.
//
// Lines come from what peers send (a malformed datagram is one line), so a
// flood must not grow memory without end: past MaxLines + TrimStep lines the
// oldest TrimStep are dropped, here and in the window.
class TConsole : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLines = 100000;
    static constexpr int TrimStep = MaxLines / 10;

    static TConsole& Instance();

    void AddLine(const QByteArray& text);
    void AddWarning(const QByteArray& text) { AddLine("Warning : " + text); }
    void AddError(const QByteArray& text) { AddLine("Error : " + text); }

    const QList<QByteArray>& Lines() const { return m_lines; }
    // Drops every line (the console window empties too): the console is
    // process-wide, and each test starts on an empty one.
    void Clear();
    // Whether lines are mirrored to stderr (on by default).
    void SetMirrorToStderr(bool on) { m_mirror = on; }

signals:
    void lineAdded(const QByteArray& text);
    void cleared();

private:
    QList<QByteArray> m_lines;
    bool m_mirror = true;
};

inline TConsole& Console() { return TConsole::Instance(); }

// Text a peer supplied (a unit's names and lines, a server's replies and
// listings), made fit for a console line or a message box: every control
// character (Latin-1 0x00-0x1F, 0x7F-0x9F) becomes '?', and a text longer
// than MaxLength characters is cut and ends in "...". Every message that
// quotes such text goes through it.
inline constexpr int PeerTextMaxLength = 120;
QByteArray PeerText(const QByteArray& text, int maxLength = PeerTextMaxLength);
