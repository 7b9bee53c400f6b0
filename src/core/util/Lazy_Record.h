#pragma once
// A large record that most of its holders never use (a unit's IP card
// tables or preset tables, filled only when the operator opens its window
// or fetches them): made on the heap by its first write, so a holder that
// never needs it costs one pointer instead of pages of memory to clear
// when it is made. Eight hundred units made at once spent most of their
// start-up clearing such records.
//
// Until the record is made every read answers the default record (one
// read-only copy for the program), which is what a record of the holder's
// own would hold, so the holder reads the same before and after. The
// default is the value-initialised record unless the Default policy's
// static Make() says otherwise.
//
// A reference or pointer taken from Read() before the first write points
// at the shared default and does not see that write: read again after
// anything that may write (a reply handled during a wait).
#include <cstddef>
#include <memory>

template <class T>
struct TValue_Initialised_Record {
    static T Make() { return T {}; }
};

template <class T, class Default = TValue_Initialised_Record<T>>
class TLazy_Record {
public:
    TLazy_Record() = default;
    TLazy_Record(const TLazy_Record& other)
        : m_record(other.m_record ? std::make_unique<T>(*other.m_record) : nullptr)
    {
    }
    TLazy_Record& operator=(const TLazy_Record& other)
    {
        if (this != &other)
            m_record = other.m_record ? std::make_unique<T>(*other.m_record) : nullptr;
        return *this;
    }
    TLazy_Record(TLazy_Record&&) noexcept = default;
    TLazy_Record& operator=(TLazy_Record&&) noexcept = default;
    ~TLazy_Record() = default;

    // The record has been written (and not reset since).
    bool Made() const { return m_record != nullptr; }
    // The record, or the default record while none is made.
    const T& Read() const { return m_record ? *m_record : DefaultRecord(); }
    // The record to write; the first call makes it from the default.
    T& Write()
    {
        if (!m_record)
            m_record = std::make_unique<T>(DefaultRecord());
        return *m_record;
    }
    // Frees the record: reads answer the default again.
    void Reset() { m_record.reset(); }

    // For a table (T an array): an entry read through a const holder, or
    // written through a non-const one (which makes the table).
    decltype(auto) operator[](std::size_t index) const { return Read()[index]; }
    decltype(auto) operator[](std::size_t index) { return Write()[index]; }

    static const T& DefaultRecord()
    {
        static const T record = Default::Make();
        return record;
    }

private:
    std::unique_ptr<T> m_record;
};
