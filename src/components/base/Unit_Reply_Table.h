#pragma once
// The reply table of a unit family: for each message type 0..255 what it
// means, the layout read from it (where one is shared) and the handler that
// runs. The base class's table holds the replies every unit understands; a
// family starts its own table from it and adds its message types, each with
// a handler named by its meaning, without touching the base.
#include <QtGlobal>
#include <array>

class TAbstractQelUnit;
class TDatagramStream;
struct TMessageLayout;

class TUnit_Reply_Table {
public:
    using THandler = void (*)(TAbstractQelUnit& unit, quint8 type, quint16 word, TDatagramStream& stream);
    struct TRow {
        const char* Meaning = nullptr; // nullptr: an unknown type (the PC beeps)
        const TMessageLayout* Layout = nullptr;
        THandler Handler = nullptr;    // nullptr: accepted and ignored
    };

    // The meaning of a base row that holds a type for the families: the
    // base accepts it and does nothing; a family's table sets the handler.
    static constexpr const char* FamilyReplyMeaning = "FamilyReply";

    // Sets the row of a type (replacing what was there).
    void Add(quint8 type, const char* meaning, THandler handler, const TMessageLayout* layout = nullptr)
    {
        m_rows[type] = TRow { meaning, layout, handler };
    }
    const TRow& Row(quint8 type) const { return m_rows[type]; }

private:
    std::array<TRow, 256> m_rows {};
};
