#pragma once
// Values bound to the parameters of a statement and rows read back.
// A value is a QVariant: QByteArray (8-bit text or binary data), an integer,
// a double, or a null QVariant for SQL NULL.
#include <QByteArray>
#include <QList>
#include <QVariant>

using TSqlValues = QList<QVariant>;

inline QVariant SqlNull() { return QVariant(); }

// Binary data bound as a BLOB parameter (pictures).
struct TSqlBlob {
    QByteArray Data;
};
Q_DECLARE_METATYPE(TSqlBlob)
inline QVariant SqlBlob(const QByteArray& data) { return QVariant::fromValue(TSqlBlob{data}); }

// The rows of a query: each field as its text, SQL NULL kept apart.
class TSqlResult {
public:
    void Clear() { m_rows.clear(); m_nulls.clear(); m_columns = 0; }
    void SetColumns(int n) { m_columns = n; }
    void AddRow(QList<QByteArray> fields, QList<bool> nulls)
    {
        m_rows.append(std::move(fields));
        m_nulls.append(std::move(nulls));
    }
    int RowCount() const { return int(m_rows.size()); }
    int ColumnCount() const { return m_columns; }
    // nullptr for SQL NULL and outside the result.
    const QByteArray* Field(int row, int column) const
    {
        if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size() || m_nulls[row][column])
            return nullptr;
        return &m_rows[row][column];
    }
    // The field's text, empty for NULL and outside the result.
    QByteArray Text(int row, int column) const
    {
        const QByteArray* f = Field(row, column);
        return f ? *f : QByteArray();
    }
    // Rows as column texts (NULL as empty text).
    QList<QList<QByteArray>> Texts() const { return m_rows; }

private:
    QList<QList<QByteArray>> m_rows;
    QList<QList<bool>> m_nulls;
    int m_columns = 0;
};
