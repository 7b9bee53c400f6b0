// The database module against a real server: values round-trip as bound
// parameters, refusals, scalar and field readings, pictures.
#include "DB_Fixture.h"
#include "Test_Environment.h"
#include "util/Console.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {

// 32 of the 8-bit characters from First on (a name holds at most 60).
QByteArray EightBit(int first)
{
    // The bytes run from first to first + 31, so the calls below with 0x80, 0xA0, 0xC0 and 0xE0
    // together cover 0x80 to 0xFF without gap or overlap.
    QByteArray all;
    for (int c = first; c < first + 32; ++c)
        all += char(c);
    return all;
}

} // namespace

class ModuleTest : public DatabaseTest {};

// Names of every kind go in as values and come back unchanged.
TEST_F(ModuleTest, AwkwardTextsRoundTripThroughInsertUpdateAndConditions)
{
    // Quotes, backslashes and a statement end would break or change SQL put together as text; as
    // bound values they are plain data.
    const QList<QByteArray> names {"plain", "it's", "say \"hi\"", "back\\slash", "a,b,c", "'; DROP TABLE HIER_CONFIG; --",
        EightBit(0x80), EightBit(0xA0), EightBit(0xC0), EightBit(0xE0), QByteArray("tab\tand\nnewline")};
    for (const QByteArray& name : names) {
        // Traced in hex, because several names hold control or 8-bit characters.
        SCOPED_TRACE(name.toHex().constData());
        // The insert ends the description in "!" and the update in "?", so the reading below
        // proves that the update took effect.
        ASSERT_TRUE(db->Insert({"NAME", "DESCRIPTION", "NUM_LEVELS"}, {name, name + "!", 2}, "HIER_CONFIG"));
        const qint32 id = db->IntScalarQuery("SELECT ID FROM HIER_CONFIG WHERE NAME = ?", {name});
        ASSERT_NE(id, TdtmNMS_DB_Connect::NoInteger);
        // The 2 is the number of columns to set and must match both lists. The condition brings
        // its own WHERE and its own bound value.
        ASSERT_TRUE(db->Update({"DESCRIPTION", "NUM_LEVELS"}, {name + "?", 3}, 2, "HIER_CONFIG", {"WHERE ID=?", {id}}));
        ASSERT_TRUE(db->GeneralQuery("SELECT NAME, DESCRIPTION, NUM_LEVELS FROM HIER_CONFIG WHERE ID = ?", {id}));
        ASSERT_EQ(db->RecordCount(), 1);
        EXPECT_EQ(db->FieldAsString(0, 0), name);
        EXPECT_EQ(db->FieldAsString(0, 1), name + "?");
        EXPECT_EQ(db->FieldAsInteger(0, 2), 3);
    }
    // One row for each name, and the table still exists: the DROP TABLE text was stored, not run.
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_CONFIG"), names.size());
}

TEST_F(ModuleTest, ChangesThatWouldHitEveryRowOrMisalignValuesAreRefused)
{
    // Both rows start at level 1, so an update that reached them without its condition would show
    // as 5 in the readings at the end.
    ASSERT_TRUE(db->Insert({"NAME", "NUM_LEVELS"}, {QByteArray("a"), 1}, "HIER_CONFIG"));
    ASSERT_TRUE(db->Insert({"NAME", "NUM_LEVELS"}, {QByteArray("b"), 1}, "HIER_CONFIG"));
    struct Case {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"update without condition", [&] { return db->Update({"NUM_LEVELS"}, {5}, 1, "HIER_CONFIG", {"  ", {}}); }},
        {"update with fewer values", [&] { return db->Update({"NAME", "NUM_LEVELS"}, {QByteArray("x")}, 2,
                                              "HIER_CONFIG", {"WHERE ID = ?", {1}}); }},
        {"update with fewer names", [&] { return db->Update({"NAME"}, {QByteArray("x"), 4}, 2, "HIER_CONFIG",
                                             {"WHERE ID = ?", {1}}); }},
        {"delete without condition", [&] { return db->Delete("HIER_CONFIG", {"", {}}); }},
        {"insert with fewer values", [&] { return db->Insert({"NAME", "NUM_LEVELS"}, {QByteArray("c")}, "HIER_CONFIG"); }},
        {"statement the server rejects", [&] { return db->Insert({"NO_SUCH_COLUMN"}, {1}, "HIER_CONFIG"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted again for each case, so that the last line checked below is one that this case
        // added.
        const int lines = int(Console().Lines().size());
        EXPECT_FALSE(c.run());
        EXPECT_FALSE(db->LastError().isEmpty());
        // This must stop the test on failure: last() may not be called on an empty list.
        ASSERT_GT(Console().Lines().size(), lines);
        EXPECT_TRUE(Console().Lines().last().startsWith("Error : Database: "));
    }
    // Sorting by name fixes which row has index 0. Two rows with their old levels mean that no
    // case changed, removed or added anything.
    ASSERT_TRUE(db->GeneralQuery("SELECT NAME, NUM_LEVELS FROM HIER_CONFIG ORDER BY NAME"));
    ASSERT_EQ(db->RecordCount(), 2);
    EXPECT_EQ(db->FieldAsString(0, 0), "a");
    EXPECT_EQ(db->FieldAsInteger(0, 1), 1);
    EXPECT_EQ(db->FieldAsString(1, 0), "b");
    EXPECT_EQ(db->FieldAsInteger(1, 1), 1);
}

TEST_F(ModuleTest, ScalarAndFieldReadingsOfOddTexts)
{
    // NoInteger stands alike for text that is not a number, for NULL and for a failed statement,
    // so the value alone does not tell a caller which of them happened.
    EXPECT_EQ(db->IntScalarQuery("SELECT BUILD FROM NMS_VERSION"), TdtmNMS_DB_Connect::NoInteger);
    EXPECT_EQ(db->IntScalarQuery("SELECT 'letters'"), TdtmNMS_DB_Connect::NoInteger);
    EXPECT_EQ(db->IntScalarQuery("SELECT NULL"), TdtmNMS_DB_Connect::NoInteger);
    EXPECT_EQ(db->IntScalarQuery("SELECT BUILD FROM NO_SUCH_TABLE"), TdtmNMS_DB_Connect::NoInteger);
    EXPECT_EQ(db->IntScalarQuery("SELECT ? + 1", {41}), 42);

    ASSERT_TRUE(db->GeneralQuery("SELECT 'abc', '1.5', NULL, ?", {2.25}));
    // Text that is not a number reads as NaN, which compares unequal even to itself, hence isnan.
    EXPECT_TRUE(std::isnan(db->FieldAsFloat(0, 0)));
    EXPECT_DOUBLE_EQ(db->FieldAsFloat(0, 1), 1.5);
    // FieldAsPChar shows a NULL as a null pointer, while FieldAsString turns it into an empty
    // text.
    EXPECT_EQ(db->FieldAsPChar(0, 2), nullptr);
    EXPECT_EQ(db->FieldAsString(0, 2), QByteArray());
    EXPECT_DOUBLE_EQ(db->FieldAsFloat(0, 3), 2.25);
    // A row or column outside the result gives the same null pointer as a NULL field, so indexes
    // past the end are no error here.
    EXPECT_EQ(db->FieldAsPChar(1, 0), nullptr);
    EXPECT_EQ(db->FieldAsPChar(0, 9), nullptr);
    db->CloseQuery();
    EXPECT_EQ(db->RecordCount(), 0);
    EXPECT_EQ(db->FieldAsPChar(0, 0), nullptr);
}

// A streamed query hands its rows over in batches, in the server's order,
// with and without bound values; a taker that has had enough drops the
// rest, and the connection goes on with the next statement.
TEST_F(ModuleTest, StreamedRowsComeInOrderedBatchesAndStopWhenNoLongerWanted)
{
    // The seq_1_to_1000 table comes from MariaDB's sequence engine and needs no rows inserted. The
    // condition seq > 0 keeps all 1000 numbers, so both cases expect the same rows.
    const struct {
        QByteArray Sql;
        TSqlValues Params;
    } cases[] = {
        {"SELECT seq, CONCAT('row ', seq), NULL FROM seq_1_to_1000 ORDER BY seq", {}},
        {"SELECT seq, CONCAT('row ', seq), NULL FROM seq_1_to_1000 WHERE seq > ? ORDER BY seq", {0}},
    };
    // Read from a default task, so that the expected batch sizes follow the client's default.
    const int batch = TmySQLClientTaskData().RowBatch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql.constData());
        QList<int> sizes;
        // Runs on across the batches: a lost, repeated or swapped row makes the comparison fail,
        // and after row 1000 it stands at 1001.
        int next = 1;
        EXPECT_TRUE(db->StreamedQuery(c.Sql, c.Params, [&](const TSqlResult& rows) {
            sizes.append(rows.RowCount());
            EXPECT_EQ(rows.ColumnCount(), 3);
            for (int r = 0; r < rows.RowCount(); ++r, ++next) {
                EXPECT_EQ(rows.Text(r, 0), QByteArray::number(next));
                EXPECT_EQ(rows.Text(r, 1), "row " + QByteArray::number(next));
                EXPECT_EQ(rows.Field(r, 2), nullptr);
            }
            // True asks for the next batch.
            return true;
        }));
        EXPECT_EQ(next, 1001);
        // A list of 1000 / batch entries, each equal to batch. This holds only while the batch
        // size divides 1000; otherwise a shorter last batch would follow.
        EXPECT_EQ(sizes, QList<int>(1000 / batch, batch));
        EXPECT_EQ(db->RecordCount(), 0); // nothing kept for the field accessors

        int calls = 0;
        const int connects = db->Client()->ConnectCount();
        // The taker returns true for the first batch (1 < 2) and false for the second (2 < 2).
        // Stopping early still counts as success.
        EXPECT_TRUE(db->StreamedQuery(c.Sql, c.Params, [&](const TSqlResult&) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2);
        // The numbers 991 to 1000 make 10. The unchanged connect count then shows that the dropped
        // rows did not cost a new connection.
        EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM seq_1_to_1000 WHERE seq > ?", {990}), 10);
        EXPECT_EQ(db->Client()->ConnectCount(), connects);
    }
    int calls = 0;
    // A failed statement is told by the return value, without a call to the taker.
    EXPECT_FALSE(db->StreamedQuery("SELECT * FROM NO_SUCH_TABLE", {}, [&](const TSqlResult&) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(ModuleTest, PictureFilesUpToTheLimitAreStoredAndWrittenBackWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(db->Insert({"NAME"}, {QByteArray("pic")}, "HIER_BITMAP"));
    const qint32 id = db->IntScalarQuery("SELECT ID FROM HIER_BITMAP WHERE NAME = ?", {QByteArray("pic")});
    struct Case {
        int size;
        // An empty text means that the file was stored; otherwise it is the reason for the
        // refusal. 65535 bytes still fit, one more does not.
        QByteArray expected;
    } cases[] = {{65535, {}}, {65536, "File size exceeds 64KBytes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray data(c.size, '\0');
        // Adding i >> 8 shifts the pattern by one in each block of 256 bytes: index 0 gives 0,
        // index 256 gives 1. A block lost or repeated on the way would therefore show.
        for (int i = 0; i < c.size; ++i)
            data[i] = char(i * 7 + (i >> 8));
        // The last two bytes are the JPEG end marker, FF D9.
        data[c.size - 2] = char(0xFF);
        data[c.size - 1] = char(0xD9);
        const QString file = dir.filePath(QString::number(c.size) + QStringLiteral(".jpg"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        // Unlike the condition of Update, this one is given without the word WHERE.
        EXPECT_EQ(db->UpdateBlobFromFile(file, "BM_MINOR", {"ID = ?", {id}}, "HIER_BITMAP"), c.expected);
        // A refused file has nothing to read back.
        if (!c.expected.isEmpty())
            continue;
        ASSERT_TRUE(db->GeneralQuery("SELECT BM_MINOR FROM HIER_BITMAP WHERE ID = ?", {id}));
        ASSERT_NE(db->FieldAsPChar(0, 0), nullptr);
        EXPECT_EQ(*db->FieldAsPChar(0, 0), data);
    }
    EXPECT_EQ(db->UpdateBlobFromFile(dir.filePath(QStringLiteral("none.jpg")), "BM_MINOR", {"ID = ?", {id}}, "HIER_BITMAP"),
        "File " + dir.filePath(QStringLiteral("none.jpg")).toLocal8Bit() + " not found");
    // A failed store is reported, never silently passed.
    const QString ok = dir.filePath(QStringLiteral("65535.jpg"));
    // The first case left this file in the folder and it was accepted there, so the error can only
    // come from the unknown column.
    EXPECT_FALSE(db->UpdateBlobFromFile(ok, "NO_SUCH_FIELD", {"ID = ?", {id}}, "HIER_BITMAP").isEmpty());
}

// Needs no server: the function is static and gets the field's bytes by pointer, null standing for
// a field without data.
TEST(JpegFromBlob, WritesUpToTheEndMarkerWithinTheScanLimit)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.jpg"));
    // The marker's second byte is the last one within the limit, so the picture is found and the
    // ten bytes behind it are left off.
    QByteArray atLimit(TdtmNMS_DB_Connect::MaxJPEGScan + 10, 'x');
    atLimit[TdtmNMS_DB_Connect::MaxJPEGScan - 2] = char(0xFF);
    atLimit[TdtmNMS_DB_Connect::MaxJPEGScan - 1] = char(0xD9);
    // Here the marker is split by the limit: FF is the last byte inside and D9 the first one
    // outside, so no end is found.
    QByteArray pastLimit(TdtmNMS_DB_Connect::MaxJPEGScan + 10, 'x');
    pastLimit[TdtmNMS_DB_Connect::MaxJPEGScan - 1] = char(0xFF);
    pastLimit[TdtmNMS_DB_Connect::MaxJPEGScan] = char(0xD9);
    // The picture takes 2 + 4 + 2 = 8 bytes, and "tail" behind the end marker must not reach the
    // file.
    const QByteArray small = QByteArray("\xFF\xD8head\xFF\xD9tail", 12);
    struct Case {
        const QByteArray* data;
        QByteArray result;
        // The number of leading bytes expected in the file; -1 means that no file may be created.
        qsizetype written;
    } cases[] = {
        {nullptr, "No data in Database field", -1},
        {&atLimit, {}, TdtmNMS_DB_Connect::MaxJPEGScan},
        {&pastLimit, "Invalid JPEG format in the Database", -1},
        {&small, {}, 8},
    };
    for (const Case& c : cases) {
        // Without this, the file of an earlier case would still be there when a later one checks
        // that none was written.
        QFile::remove(file);
        EXPECT_EQ(TdtmNMS_DB_Connect::SaveJPEGToFile(c.data, file), c.result);
        QFile f(file);
        if (c.written < 0) {
            EXPECT_FALSE(f.exists());
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.data->left(c.written));
    }
    // The data is good, but the folder does not exist, so opening the file for writing fails.
    EXPECT_EQ(TdtmNMS_DB_Connect::SaveJPEGToFile(&small, dir.filePath(QStringLiteral("no/such/folder.jpg"))),
        "Error writing JPEG to file");
}
