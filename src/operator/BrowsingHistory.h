#pragma once
// Back/forward history of the hierarchy views the operator has shown.
//
// An entry is a view object: the branch box whose view was shown, or nullptr
// for the view that belongs to no branch. The entries live in a ring of fixed
// capacity; when the ring is full the oldest entry is overwritten. The view
// objects are only referred to, never owned.
//
// The history is a template over the view object's type so that it carries
// no dependency on the hierarchy classes; the program uses TBrowsingHistory
// (over TBranchObj). The Back and Forward actions are optional; their Enabled
// state follows CanGoBack and CanGoForward.
#include <QAction>
#include <QPointer>
#include <vector>

template <class T>
class TBrowsingHistoryT {
public:
    explicit TBrowsingHistoryT(int capacity)
        : m_slots(capacity > 0 ? capacity : 1, nullptr)
    {
        Clear();
    }
    ~TBrowsingHistoryT() { Clear(); }
    TBrowsingHistoryT(const TBrowsingHistoryT&) = delete;
    TBrowsingHistoryT& operator=(const TBrowsingHistoryT&) = delete;

    int Capacity() const { return int(m_slots.size()); }
    bool IsEmpty() const { return m_empty; }

    void Clear()
    {
        m_oldest = m_current = m_newest = 0;
        m_empty = true;
        UpdateActions();
    }

    bool CanGoBack() const { return !m_empty && m_current != m_oldest; }
    bool CanGoForward() const { return !m_empty && m_current != m_newest; }

    // The entry before the current one, nullptr when there is none.
    T* GoBack()
    {
        T* result = nullptr;
        if (CanGoBack()) {
            m_current = Prev(m_current);
            result = m_slots[m_current];
        }
        UpdateActions();
        return result;
    }

    // The entry after the current one, nullptr when there is none.
    T* GoForward()
    {
        T* result = nullptr;
        if (CanGoForward()) {
            m_current = Next(m_current);
            result = m_slots[m_current];
        }
        UpdateActions();
        return result;
    }

    // Records a newly shown view. Showing the current view again records
    // nothing; after stepping back, the newer entries are dropped.
    void Add(T* view)
    {
        if (m_empty) {
            m_slots[m_current] = view;
        } else if (m_slots[m_current] == view) {
            return;
        } else if (CanGoForward()) {
            m_current = Next(m_current);
            m_slots[m_current] = view;
            m_newest = m_current;
        } else {
            if (m_oldest == Next(m_newest))
                m_oldest = Next(m_oldest); // ring full: overwrite the oldest
            m_current = Next(m_current);
            m_slots[m_current] = view;
            m_newest = m_current;
        }
        m_empty = false;
        UpdateActions();
    }

    // Removes every entry of a view object that is being deleted and closes
    // the gaps. When the current entry goes, the entry before it becomes
    // current (the oldest entry when the current one was the oldest).
    void Remove(T* view)
    {
        while (!m_empty) {
            bool passedCurrent = false;
            int found = -1;
            for (int slot = m_newest;; slot = Prev(slot)) {
                if (slot == m_current)
                    passedCurrent = true;
                if (m_slots[slot] == view) {
                    found = slot;
                    break;
                }
                if (slot == m_oldest)
                    break;
            }
            if (found < 0)
                break;
            if (m_oldest == m_newest) {
                m_slots[found] = nullptr;
                m_empty = true;
                break;
            }
            const int oldNewest = m_newest;
            const int last = Capacity() - 1;
            if (found < m_newest) {
                for (int i = found; i < m_newest; ++i)
                    m_slots[i] = m_slots[i + 1];
            } else if (found > m_newest) {
                for (int i = found; i < last; ++i)
                    m_slots[i] = m_slots[i + 1];
                m_slots[last] = m_slots[0];
                for (int i = 0; i < m_newest; ++i)
                    m_slots[i] = m_slots[i + 1];
            }
            m_slots[m_newest] = nullptr;
            m_newest = Prev(m_newest);

            if (m_oldest == m_newest)
                m_current = m_oldest;
            else if (m_current == oldNewest)
                m_current = m_newest;
            else if (passedCurrent && m_current != m_oldest)
                m_current = Prev(m_current);
        }
        UpdateActions();
    }

    void SetBackAction(QAction* action)
    {
        m_backAction = action;
        UpdateActions();
    }
    void SetForwardAction(QAction* action)
    {
        m_forwardAction = action;
        UpdateActions();
    }

    void UpdateActions()
    {
        if (m_backAction)
            m_backAction->setEnabled(CanGoBack());
        if (m_forwardAction)
            m_forwardAction->setEnabled(CanGoForward());
    }

    // The entry being shown (nullptr also when the history is empty).
    T* Current() const { return m_empty ? nullptr : m_slots[m_current]; }
    // Number of entries held.
    int Count() const
    {
        if (m_empty)
            return 0;
        return (m_newest - m_oldest + Capacity()) % Capacity() + 1;
    }

private:
    int Next(int slot) const { return slot + 1 >= Capacity() ? 0 : slot + 1; }
    int Prev(int slot) const { return slot == 0 ? Capacity() - 1 : slot - 1; }

    std::vector<T*> m_slots;
    int m_oldest = 0;
    int m_current = 0;
    int m_newest = 0;
    bool m_empty = true;
    QPointer<QAction> m_backAction;
    QPointer<QAction> m_forwardAction;
};

class TBranchObj;
using TBrowsingHistory = TBrowsingHistoryT<TBranchObj>;

// Capacity of the main window's history.
constexpr int BrowsingHistoryCapacity = 10000;
