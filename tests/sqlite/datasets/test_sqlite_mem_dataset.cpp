/*
 * Tests TSQLiteMemDataset, an in-memory record set loaded over fDb from a table name or a SELECT,
 * and TSQLite3Row, which walks a query one row at a time. A table name with a key column makes
 * Edit/Post, Append/Post and Delete write back to the file by that key, while a query gives a
 * snapshot whose changes stay in memory. The fixture creates IMPORTS with two rows, and
 * ScalarFromFile reads back what actually reached the file. Other tests cover field types taken
 * from the declared column types, how NULL reads, the Qt model face (data, headerData, setData,
 * flags), filters, the scroll and change signals, and copying with AssignFrom.
 */
#include "datasets/sqlite3_row.h"
#include "datasets/sqlite_mem_dataset.h"
#include "sqlite_test_support.h"

#include <string>

namespace {

using SQLite3Datasets::EDatabaseError;
using SQLite3Datasets::TField;
using SQLite3Datasets::TMemDataset;

// Row 1 'erste' has every column set. Row 2 'zweite' has NULL IMPDATE and IMPNOTE. AUTOINCREMENT
// means the next inserted row gets IMPID 3.
class DatasetTest : public SQLiteFileTest {
protected:
    void SetUp() override {
        SQLiteFileTest::SetUp();
        fDb.Execute(QStringLiteral(
            "CREATE TABLE IMPORTS(IMPID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IMPNAME NVARCHAR(255) "
            "NULL, "
            "IMPPRIO INTEGER NULL, IMPDATE FLOAT NULL, IMPNOTE TEXT NULL);"
            "INSERT INTO IMPORTS(IMPNAME, IMPPRIO, IMPDATE, IMPNOTE) VALUES ('erste', 1, 45000.25, 'n1');"
            "INSERT INTO IMPORTS(IMPNAME, IMPPRIO, IMPDATE, IMPNOTE) VALUES ('zweite', 2, NULL, NULL);"));
    }
    // Takes a table name or SQL plus the key column name, which stays empty unless given. Every
    // test passes null as the first constructor argument.
    std::unique_ptr<TSQLiteMemDataset> Load(const QString &aSQL, const QString &aKey = {}) {
        return std::make_unique<TSQLiteMemDataset>(nullptr, fDb, aSQL, aKey);
    }
    // Reads via ScalarFromFile, so the result shows the file's contents rather than the dataset's
    // memory, e.g. 'erste,zweite'.
    QString Names() {
        return ScalarFromFile(QStringLiteral("SELECT group_concat(IMPNAME, ',') FROM IMPORTS"));
    }
};

TEST_F(DatasetTest, ATableWithAKeyWritesEditsInsertsAndDeletesBack) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    EXPECT_TRUE(imports->WritesBack());
    EXPECT_EQ(imports->Tablename(), QStringLiteral("IMPORTS"));
    // A freshly loaded dataset stands on its first record.
    ASSERT_EQ(imports->RecordCount(), 2);
    EXPECT_EQ(imports->RecNo(), 1);

    imports->Edit();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("geändert"));
    // Post writes the edit at once, keyed by IMPID.
    imports->Post();
    EXPECT_EQ(Names(), QStringLiteral("geändert,zweite"));

    imports->Last();
    // Deleting the last record removes row 2 from memory and from the file alike.
    imports->Delete();
    EXPECT_EQ(Names(), QStringLiteral("geändert"));
    EXPECT_EQ(imports->RecordCount(), 1);

    imports->Append();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("dritte"));
    // 5000000000 does not fit in 32 bits, so this checks that the value travels as a 64-bit
    // integer into the file.
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetAsInteger(5000000000LL);
    imports->Post();
    // After Post the field holds the key the file assigned, which must equal max(IMPID).
    const qint64 newId = imports->FieldByName(QStringLiteral("IMPID")).AsInteger();
    EXPECT_EQ(QString::number(newId), ScalarFromFile(QStringLiteral("SELECT max(IMPID) FROM IMPORTS")));
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT IMPPRIO FROM IMPORTS WHERE IMPNAME = 'dritte'")),
              QStringLiteral("5000000000"));
    // The new record is found again by its new key.
    imports->Edit();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("dritte!"));
    imports->Post();
    EXPECT_EQ(Names(), QStringLiteral("geändert,dritte!"));
    EXPECT_EQ(imports->RecordCount(), 2);
}

TEST_F(DatasetTest, AQueryIsASnapshotThatWritesNothingBack) {
    auto imports = Load(QStringLiteral("SELECT * FROM IMPORTS ORDER BY IMPID"), QStringLiteral("IMPID"));
    // A SELECT never writes back, even with a key given, and it has no table name.
    EXPECT_FALSE(imports->WritesBack());
    EXPECT_TRUE(imports->Tablename().isEmpty());
    ASSERT_EQ(imports->RecordCount(), 2);
    imports->Edit();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("nur im Speicher"));
    imports->Post();
    imports->Next();
    imports->Delete();
    imports->Append();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("neu"));
    imports->Post();
    // The edit, the delete and the append all stayed in memory, so the file still holds both
    // original names.
    EXPECT_EQ(Names(), QStringLiteral("erste,zweite"));
    imports->First();
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNAME")).AsString(), QStringLiteral("nur im Speicher"));
    // Two loaded, one deleted and one appended leaves two records.
    EXPECT_EQ(imports->RecordCount(), 2);
}

TEST_F(DatasetTest, EditingARowDeletedElsewhereIsRecordNotFound) {
    fDb.Execute(QStringLiteral("CREATE TABLE PROJECTSTATE(PSTID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                               "PSTVALUEID INTEGER NOT NULL, PSTVALUE NVARCHAR(255) NULL);"
                               "INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (50, 'Projekt');"));
    auto state = Load(QStringLiteral("PROJECTSTATE"), QStringLiteral("PSTID"));
    // A second connection on the same file deletes the row behind the dataset, which still holds
    // it.
    TSQLite3Database other;
    other.OpenDatabase(fDb.Filename());
    other.Execute(QStringLiteral("DELETE FROM PROJECTSTATE"));
    state->Edit();
    state->FieldByName(QStringLiteral("PSTVALUE")).SetAsString(QStringLiteral("anders"));
    // Post finds no row under the key and throws with this message. The dataset stays in dsEdit,
    // so Cancel restores the loaded value.
    EXPECT_EQ(ThrownMessage<EDatabaseError>([&] { state->Post(); }),
              QStringLiteral("Datensatz nicht gefunden"));
    EXPECT_EQ(state->State(), SQLite3Datasets::dsEdit);
    state->Cancel();
    EXPECT_EQ(state->FieldByName(QStringLiteral("PSTVALUE")).AsString(), QStringLiteral("Projekt"));
    // A delete of the vanished row deletes nothing and the record goes anyway.
    state->Delete();
    // Deleting a row that is already gone removes the record from memory anyway.
    EXPECT_TRUE(state->IsEmpty());
}

TEST_F(DatasetTest, RowsWrittenByTriggersDoNotCountAsTheEditedRow) {
    fDb.Execute(QStringLiteral("CREATE TABLE AUDIT(TXT TEXT);"
                               "CREATE TRIGGER IMPORTS_AUDIT AFTER UPDATE ON IMPORTS BEGIN "
                               "INSERT INTO AUDIT VALUES (NEW.IMPNAME); END;"));
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    imports->Edit();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("erste*"));
    // The trigger writes one AUDIT row during the update. Post must still succeed, and the trigger
    // must fire once.
    imports->Post();
    EXPECT_EQ(Names(), QStringLiteral("erste*,zweite"));
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT COUNT(*) FROM AUDIT")), QStringLiteral("1"));
}

TEST_F(DatasetTest, OnlyTheFieldsChangedInThisEditAreWritten) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    imports->Edit();
    // First edit: row 1's priority becomes 7, then another connection sets row 2's priority to 99.
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetAsInteger(7);
    imports->Post();
    // Another writer changes the second row's priority.
    TSQLite3Database other;
    other.OpenDatabase(fDb.Filename());
    other.Execute(QStringLiteral("UPDATE IMPORTS SET IMPPRIO = 99 WHERE IMPNAME = 'zweite'"));
    imports->Next();
    imports->Edit();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("zwei"));
    // Only IMPNAME is recorded as changed, so the update leaves IMPPRIO alone and the other
    // writer's 99 survives instead of the stale 2.
    ASSERT_EQ(imports->ChangedFields().size(), 1);
    imports->Post();
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT IMPPRIO || '/' || IMPNAME FROM IMPORTS WHERE IMPID = 2")),
              QStringLiteral("99/zwei"));
    // Post clears the changed-field list.
    EXPECT_TRUE(imports->ChangedFields().isEmpty());
}

TEST_F(DatasetTest, NullReadsAsZeroOrEmptyTextButStaysNullInside) {
    auto imports = Load(QStringLiteral("SELECT * FROM IMPORTS WHERE IMPID = 2"));
    const TField &date = imports->FieldByName(QStringLiteral("IMPDATE"));
    const TField &note = imports->FieldByName(QStringLiteral("IMPNOTE"));
    // Row 2's NULL columns read as 0.0 and as an empty text through the typed getters, while
    // IsNull stays true.
    EXPECT_EQ(date.AsFloat(), 0.0);
    EXPECT_TRUE(date.IsNull());
    EXPECT_EQ(note.AsString(), QString());
    EXPECT_TRUE(note.IsNull());
    fDb.Execute(QStringLiteral("UPDATE IMPORTS SET IMPPRIO = NULL, IMPNAME = NULL WHERE IMPID = 2"));
    imports = Load(QStringLiteral("SELECT IMPNAME, IMPPRIO FROM IMPORTS WHERE IMPID = 2"));
    // IMPNAME and IMPPRIO are now NULL: AsInteger gives 0 and Value gives an invalid QVariant.
    EXPECT_EQ(imports->Fields(0).AsString(), QString());
    EXPECT_EQ(imports->Fields(1).AsInteger(), 0);
    EXPECT_FALSE(imports->Fields(1).Value().isValid());
    // In the model, EditRole gives the substitute 0 as qint64, RawValueRole keeps the NULL as an
    // invalid QVariant, and DisplayRole gives an empty text.
    EXPECT_EQ(imports->data(imports->index(0, 1), Qt::EditRole), QVariant(qint64(0)));
    EXPECT_FALSE(imports->data(imports->index(0, 1), TMemDataset::RawValueRole).isValid());
    EXPECT_EQ(imports->data(imports->index(0, 0), Qt::DisplayRole), QVariant(QString()));
}

TEST_F(DatasetTest, FieldTypesFollowTheDeclaredTypes) {
    auto imports = Load(QStringLiteral("IMPORTS"));
    ASSERT_EQ(imports->FieldCount(), 5);
    // Types follow the declarations: INTEGER PRIMARY KEY gives ftLargeint, NVARCHAR(255) gives
    // ftWideString of size 255, FLOAT gives ftExtended and TEXT gives ftWideString.
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPID")).DataType(), SQLite3Datasets::ftLargeint);
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNAME")).DataType(), SQLite3Datasets::ftWideString);
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNAME")).Size(), 255);
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPDATE")).DataType(), SQLite3Datasets::ftExtended);
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNOTE")).DataType(), SQLite3Datasets::ftWideString);
    EXPECT_DOUBLE_EQ(imports->FieldByName(QStringLiteral("IMPDATE")).AsFloat(), 45000.25);
}

TEST_F(DatasetTest, ABlobColumnBetweenTextColumnsReadsAsText) {
    // A project keeps memo texts and numbers of kinds without a column type in
    // BLOB columns: they read as stored, and every other column keeps its field.
    fDb.Execute(QStringLiteral("CREATE TABLE B(a NVARCHAR(10), b BLOB, c NVARCHAR(10), d INTEGER);"
                               "INSERT INTO B VALUES ('links', 'Notiz', 'rechts', 4);"
                               "INSERT INTO B VALUES ('l', 2.5, 'r', 5);"));
    auto data = Load(QStringLiteral("B"));
    ASSERT_EQ(data->FieldCount(), 4);
    EXPECT_EQ(data->Fields(0).FieldName(), QStringLiteral("a"));
    EXPECT_EQ(data->Fields(1).FieldName(), QStringLiteral("b"));
    EXPECT_EQ(data->Fields(2).FieldName(), QStringLiteral("c"));
    // The BLOB column becomes a text field, and the columns around it keep their names, order and
    // values.
    EXPECT_EQ(data->Fields(1).DataType(), SQLite3Datasets::ftWideString);
    EXPECT_EQ(data->Fields(0).AsString(), QStringLiteral("links"));
    EXPECT_EQ(data->Fields(1).AsString(), QStringLiteral("Notiz"));
    EXPECT_EQ(data->Fields(2).AsString(), QStringLiteral("rechts"));
    EXPECT_EQ(data->Fields(3).AsInteger(), 4);
    data->Next();
    // The second row's b holds a real, which keeps its number and displays with a decimal comma.
    EXPECT_EQ(data->Fields(1).Value(), QVariant(2.5));
    EXPECT_EQ(data->Fields(1).DisplayText(), QStringLiteral("2,5"));
    // The one-row view reads the same table the same way.
    TSQLite3Row row(nullptr, fDb, QStringLiteral("SELECT * FROM B"));
    EXPECT_EQ(row.FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("Notiz"));
    EXPECT_EQ(row.FieldByName(QStringLiteral("c")).AsString(), QStringLiteral("rechts"));
}

TEST_F(DatasetTest, ABracketedNameWithABlankIsATable) {
    fDb.Execute(QStringLiteral("CREATE TABLE \"My Table\"(ID INTEGER PRIMARY KEY, V NVARCHAR(20));"
                               "INSERT INTO \"My Table\" VALUES (1, 'a');"));
    // The brackets quote the name, so it loads as a writable table.
    auto table = Load(QStringLiteral("[My Table]"), QStringLiteral("ID"));
    EXPECT_TRUE(table->WritesBack());
    table->Edit();
    table->FieldByName(QStringLiteral("V")).SetAsString(QStringLiteral("b"));
    table->Post();
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT V FROM \"My Table\"")), QStringLiteral("b"));
    // Without brackets the name with a blank is refused.
    EXPECT_THROW(Load(QStringLiteral("My Table"), QStringLiteral("ID")), SQLite3Resultset::ESQLiteException);
}

TEST_F(DatasetTest, InsertsBindValuesWhole) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    // The file must hold exactly these 3000 characters plus the quote and SQL text, which holds
    // only if the value is bound rather than written into the statement text.
    const QString longName = QString(3000, QLatin1Char('n')) + QStringLiteral("'; DROP TABLE IMPORTS; --");
    imports->Append();
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(longName);
    imports->FieldByName(QStringLiteral("IMPDATE"))
        .SetAsString(QStringLiteral("1,5")); // German decimal comma
    imports->FieldByName(QStringLiteral("IMPNOTE")).Clear();
    imports->Post();
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT IMPNAME FROM IMPORTS WHERE IMPID = 3")), longName);
    // The decimal-comma text lands as the real 1.5, and the cleared note lands as NULL, while the
    // field in memory still reads '1,5'.
    EXPECT_EQ(ScalarFromFile(
                  QStringLiteral("SELECT IMPDATE || ' ' || typeof(IMPDATE) FROM IMPORTS WHERE IMPID = 3")),
              QStringLiteral("1.5 real"));
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT typeof(IMPNOTE) FROM IMPORTS WHERE IMPID = 3")),
              QStringLiteral("null"));
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNAME")).AsString(), longName);
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPDATE")).AsString(), QStringLiteral("1,5"));
}

TEST_F(DatasetTest, AnInsertWithoutValuesUsesTheDefaults) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    imports->Append();
    imports->Post();
    // An Append posted without any values still inserts a row, and the key the file assigns, 3, is
    // read back.
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPID")).AsInteger(), 3);
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT count(*) FROM IMPORTS")), QStringLiteral("3"));
}

TEST_F(DatasetTest, AnEditNeverChangesTheKey) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    imports->Edit();
    // Setting the key during an edit is not written: the row stays keyed by 1, and the field reads
    // 1 again after Post.
    imports->FieldByName(QStringLiteral("IMPID")).SetAsInteger(77);
    imports->FieldByName(QStringLiteral("IMPNAME")).SetAsString(QStringLiteral("eins"));
    imports->Post();
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPID")).AsInteger(), 1);
    EXPECT_EQ(ScalarFromFile(QStringLiteral("SELECT IMPID || IMPNAME FROM IMPORTS WHERE IMPID = 1")),
              QStringLiteral("1eins"));
}

TEST_F(DatasetTest, ATextStoredInANumberColumnReadsAsThatText) {
    // Number columns of older files hold texts that are no numbers; numbers
    // beside them stay numbers.
    fDb.Execute(QStringLiteral("CREATE TABLE OLD(HNO INTEGER, ZIP FLOAT);"
                               "INSERT INTO OLD VALUES ('140 a', 'k.A.');"
                               "INSERT INTO OLD VALUES (140, 80331.5);"));
    auto old = Load(QStringLiteral("SELECT * FROM OLD ORDER BY ROWID"));
    ASSERT_EQ(old->RecordCount(), 2);
    // The INTEGER and FLOAT columns kept the non-numeric texts as texts, so the fields and the
    // model show those texts unchanged.
    EXPECT_EQ(old->Fields(0).AsString(), QStringLiteral("140 a"));
    EXPECT_EQ(old->Fields(1).DisplayText(), QStringLiteral("k.A."));
    EXPECT_EQ(old->data(old->index(0, 0), Qt::DisplayRole), QVariant(QStringLiteral("140 a")));
    old->Next();
    // In the second row the numbers read as numbers: 140 as qint64, and 80331.5 displayed with a
    // decimal comma.
    EXPECT_EQ(old->Fields(0).Value(), QVariant(qint64(140)));
    EXPECT_EQ(old->Fields(1).DisplayText(), QStringLiteral("80331,5"));
}

TEST_F(DatasetTest, ATextThatIsNoNumberIsRefusedByANumberField) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    imports->Edit();
    // A non-numeric text on an integer field throws, with the text quoted in the message.
    EXPECT_EQ(ThrownMessage<EDatabaseError>([&] {
                  imports->FieldByName(QStringLiteral("IMPPRIO")).SetAsString(QStringLiteral("abc"));
              }),
              QStringLiteral("'abc' ist kein gültiger Integerwert"));
    imports->Cancel();
    // After Cancel, setting a field without a new Edit throws.
    EXPECT_THROW(imports->FieldByName(QStringLiteral("IMPPRIO")).SetAsInteger(1), EDatabaseError);
    // An unknown field name throws as well.
    EXPECT_THROW(imports->FieldByName(QStringLiteral("NOPE")), EDatabaseError);
}

TEST_F(DatasetTest, ModelShowsVisibleFieldsWithLabelsAndHandlers) {
    auto imports = Load(QStringLiteral("SELECT IMPID, IMPNAME, IMPPRIO FROM IMPORTS ORDER BY IMPID"));
    EXPECT_EQ(imports->rowCount(), 2);
    EXPECT_EQ(imports->columnCount(), 3);
    // Hiding IMPID and moving IMPPRIO to index 0 leaves two model columns, IMPPRIO then IMPNAME.
    imports->FieldByName(QStringLiteral("IMPID")).SetVisible(false);
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetIndex(0);
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetDisplayLabel(QStringLiteral("Prio"));
    // The handler decides DisplayRole: priority 1 shows as 'hoch', other priorities show their
    // text.
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetOnGetText([](const TField &aField, bool) {
        return aField.AsInteger() < 2 ? QStringLiteral("hoch") : aField.AsString();
    });
    ASSERT_EQ(imports->columnCount(), 2);
    // DisplayRole in the header gives the label, and FieldNameRole gives the field name.
    EXPECT_EQ(imports->headerData(0, Qt::Horizontal), QVariant(QStringLiteral("Prio")));
    EXPECT_EQ(imports->headerData(0, Qt::Horizontal, TMemDataset::FieldNameRole),
              QVariant(QStringLiteral("IMPPRIO")));
    EXPECT_EQ(imports->headerData(1, Qt::Horizontal), QVariant(QStringLiteral("IMPNAME")));
    EXPECT_EQ(imports->data(imports->index(0, 0)), QVariant(QStringLiteral("hoch")));
    EXPECT_EQ(imports->data(imports->index(1, 0)), QVariant(QStringLiteral("2")));
    // EditRole bypasses the handler and gives the stored qint64.
    EXPECT_EQ(imports->data(imports->index(1, 0), Qt::EditRole), QVariant(qint64(2)));
    EXPECT_EQ(imports->data(imports->index(1, 1)), QVariant(QStringLiteral("zweite")));
    // Reading the model leaves the cursor where it was.
    EXPECT_EQ(imports->RecNo(), 1);
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNAME")).AsString(), QStringLiteral("erste"));
}

TEST_F(DatasetTest, SetDataWritesBackOrReportsTheFailure) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    // The model column is taken from the field's index.
    const int nameColumn = imports->FieldByName(QStringLiteral("IMPNAME")).Index();
    QStringList failures;
    QObject::connect(imports.get(), &TMemDataset::PostFailed,
                     [&](const QString &aText) { failures.append(aText); });
    // setData edits and posts in one step and returns true once the file holds the value.
    EXPECT_TRUE(imports->setData(imports->index(1, nameColumn), QStringLiteral("per Tabelle")));
    EXPECT_EQ(Names(), QStringLiteral("erste,per Tabelle"));
    // Deleting row 1 behind the dataset makes the next setData fail. It returns false and reports
    // through PostFailed instead of throwing, and the dataset is back in dsBrowse.
    fDb.Execute(QStringLiteral("DELETE FROM IMPORTS WHERE IMPID = 1"));
    EXPECT_FALSE(imports->setData(imports->index(0, nameColumn), QStringLiteral("weg")));
    EXPECT_EQ(failures, QStringList{QStringLiteral("Datensatz nicht gefunden")});
    EXPECT_EQ(imports->State(), SQLite3Datasets::dsBrowse);
    // A read-only dataset no longer marks cells editable.
    imports->SetReadOnly(true);
    EXPECT_FALSE(imports->flags(imports->index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST_F(DatasetTest, FilterAndScrollNotices) {
    fDb.Execute(QStringLiteral("INSERT INTO IMPORTS(IMPNAME, IMPPRIO) VALUES ('dritte', 3), ('vierte', 4)"));
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    int scrolls = 0;
    QObject::connect(imports.get(), &TMemDataset::AfterScroll, [&] { ++scrolls; });
    // The filter keeps even priorities, so of 1 to 4 only 'zweite' and 'vierte' remain.
    // RecordCount and rowCount both count only these.
    imports->SetFilter([](const TMemDataset &aData, int) {
        return aData.FieldByName(QStringLiteral("IMPPRIO")).AsInteger() % 2 == 0;
    });
    EXPECT_EQ(imports->RecordCount(), 2);
    EXPECT_EQ(imports->rowCount(), 2);
    QStringList names;
    for (imports->First(); !imports->Eof(); imports->Next())
        names.append(imports->FieldByName(QStringLiteral("IMPNAME")).AsString());
    EXPECT_EQ(names, (QStringList{"zweite", "vierte"}));
    // Walking the two records emits AfterScroll at least twice.
    EXPECT_GE(scrolls, 2);
    // An edit that leaves the filter drops the record from the view.
    imports->First();
    imports->Edit();
    // Priority 5 fails the filter, so after Post the record leaves the view and one remains.
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetAsInteger(5);
    imports->Post();
    EXPECT_EQ(imports->RecordCount(), 1);
    // Locate searches only the filtered records, so 'erste' with priority 1 is not found.
    EXPECT_TRUE(imports->Locate(QStringLiteral("IMPNAME"), QStringLiteral("vierte")));
    EXPECT_FALSE(imports->Locate(QStringLiteral("IMPNAME"), QStringLiteral("erste")));
    // An empty filter shows all four records again.
    imports->SetFilter({});
    EXPECT_EQ(imports->RecordCount(), 4);
    // The record shown stays current when the filter changes.
    EXPECT_EQ(imports->FieldByName(QStringLiteral("IMPNAME")).AsString(), QStringLiteral("vierte"));
    imports->First();
    const int before = scrolls;
    // While controls are disabled the moves emit no AfterScroll; EnableControls emits exactly one.
    imports->DisableControls();
    imports->Next();
    imports->Next();
    EXPECT_EQ(scrolls, before);
    imports->EnableControls();
    EXPECT_EQ(scrolls, before + 1);
}

TEST_F(DatasetTest, FieldChangedNamesTheField) {
    auto imports = Load(QStringLiteral("IMPORTS"), QStringLiteral("IMPID"));
    QStringList changed;
    QObject::connect(imports.get(), &TMemDataset::FieldChanged,
                     [&](TField *aField) { changed.append(aField->FieldName()); });
    imports->Edit();
    // FieldChanged fires on the set itself, so the later Cancel does not withdraw it.
    imports->FieldByName(QStringLiteral("IMPPRIO")).SetAsInteger(3);
    imports->Cancel();
    EXPECT_EQ(changed, QStringList{QStringLiteral("IMPPRIO")});
}

TEST_F(DatasetTest, AssignFromCopiesStructureAndRows) {
    auto imports = Load(QStringLiteral("SELECT IMPID, IMPNAME FROM IMPORTS"));
    imports->FieldByName(QStringLiteral("IMPID")).SetVisible(false);
    // A default-built dataset receives the fields, their visibility and the rows, but no
    // write-back.
    TSQLiteMemDataset copy;
    copy.AssignFrom(*imports);
    EXPECT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.columnCount(), 1);
    EXPECT_FALSE(copy.WritesBack());
    copy.Last();
    EXPECT_EQ(copy.FieldByName(QStringLiteral("IMPNAME")).AsString(), QStringLiteral("zweite"));
}

// --- the one-row view --------------------------------------------------------

TEST_F(DatasetTest, RowViewWalksAQueryOneRecordAtATime) {
    // Blanks around the SELECT are accepted.
    TSQLite3Row row(nullptr, fDb, QStringLiteral("  SELECT IMPNAME, IMPPRIO FROM IMPORTS ORDER BY IMPID "));
    QStringList seen;
    // do-while, because the view already holds the first row after construction. NextRow returns
    // false at the end.
    do {
        EXPECT_EQ(row.RecordCount(), 1);
        seen.append(row.FieldByName(QStringLiteral("IMPNAME")).AsString() + QLatin1Char('/') +
                    row.FieldByName(QStringLiteral("IMPPRIO")).AsString());
    } while (row.NextRow());
    EXPECT_EQ(seen, (QStringList{"erste/1", "zweite/2"}));
    // The last row stays held.
    EXPECT_EQ(row.FieldByName(QStringLiteral("IMPNAME")).AsString(), QStringLiteral("zweite"));
    // At the end NextRow keeps returning false and the last row stays held.
    EXPECT_FALSE(row.NextRow());
}

TEST_F(DatasetTest, RowViewOnAnEmptyQueryHasNoRecord) {
    TSQLite3Row row(nullptr, fDb, QStringLiteral("SELECT * FROM IMPORTS WHERE IMPID < 0"));
    // An empty result is still active, knows its five fields from the statement, and has no
    // record.
    EXPECT_TRUE(row.Active());
    EXPECT_TRUE(row.IsEmpty());
    EXPECT_EQ(row.FieldCount(), 5);
    EXPECT_FALSE(row.NextRow());
    // An unknown table throws from the constructor.
    EXPECT_THROW(TSQLite3Row(nullptr, fDb, QStringLiteral("SELECT * FROM NOWHERE")),
                 SQLite3Resultset::ESQLiteException);
}

} // namespace
