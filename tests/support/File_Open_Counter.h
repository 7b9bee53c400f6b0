#pragma once
// Counts the opens of one file of a folder, by any process, from the
// counter's creation on (inotify on the folder, so that a file replaced
// through a rename is still counted). Closes are watched as well: the
// kernel merges an event into an identical one still queued, and a close
// between two opens keeps them apart. Linux only, as the program.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

class TFileOpenCounter {
public:
    TFileOpenCounter(const QString& folder, const QByteArray& name) : m_name(name)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TFileOpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFileOpenCounter(const TFileOpenCounter&) = delete;
    TFileOpenCounter& operator=(const TFileOpenCounter&) = delete;

    bool Watching() const { return m_fd >= 0; }
    // The opens so far (the events queued until now); -1 without a watch.
    int Count()
    {
        if (m_fd < 0)
            return -1;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len > 0 && m_name == event->name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};
