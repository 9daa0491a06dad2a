/*
 * Checks which output name a row gets when the name it asks for is free, taken on disk or claimed
 * earlier in the batch. Each data row sets up one such state, calls claimName() once and compares
 * the decision, the resulting name and whether a reason was given.
 */
#include "app/encodersettings.h"
#include "batch/outputnames.h"

#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestOutputNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisionFollowsTheRule_data();
    void decisionFollowsTheRule();
};

void TestOutputNames::decisionFollowsTheRule_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("there"); // "file", "folder", "claimed" (by an earlier row) or nothing
    QTest::addColumn<int>("decision");
    QTest::addColumn<QString>("name");
    const int rename = int(OutputExistsRule::Rename);
    const int overwrite = int(OutputExistsRule::Overwrite);
    const int skip = int(OutputExistsRule::Skip);
    QTest::newRow("free") << rename << QString() << int(OutputNames::Decision::AsAsked) << "a.mp4";
    // The number goes before the extension, padded to three digits: a.mp4 becomes a_001.mp4.
    QTest::newRow("file, rename") << rename << "file" << int(OutputNames::Decision::Renamed) << "a_001.mp4";
    QTest::newRow("file, overwrite") << overwrite << "file" << int(OutputNames::Decision::Overwritten) << "a.mp4";
    QTest::newRow("file, skip") << skip << "file" << int(OutputNames::Decision::Skipped) << "a.mp4";
    // Overwriting applies to files only; a folder of that name makes the row fail, and the name
    // stays as asked.
    QTest::newRow("folder, overwrite") << overwrite << "folder" << int(OutputNames::Decision::Failed) << "a.mp4";
    // A name an earlier row of the batch claimed is numbered whatever the rule.
    QTest::newRow("claimed, skip") << skip << "claimed" << int(OutputNames::Decision::Renamed) << "a_001.mp4";
    QTest::newRow("claimed, overwrite") << overwrite << "claimed" << int(OutputNames::Decision::Renamed)
                                        << "a_001.mp4";
}

void TestOutputNames::decisionFollowsTheRule()
{
    QFETCH(int, rule);
    QFETCH(QString, there);
    QFETCH(int, decision);
    QFETCH(QString, name);
    TestHome home;
    QTemporaryDir dir;
    const QString asked = dir.filePath(QStringLiteral("a.mp4"));
    TOutputOptions options;
    options.OutputExists = OutputExistsRule(rule);
    // Claims are kept by this object, so the "claimed" case below registers its name here. No file
    // is created for it, which means the new number can come from the claim alone.
    OutputNames names(options);
    if (there == QLatin1String("file"))
        writeFileBytes(asked, "user's");
    else if (there == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(asked));
    else if (there == QLatin1String("claimed"))
        QVERIFY(names.claims().claim(asked));

    // claimName() takes the wanted name in this variable and leaves the chosen one in it.
    QString chosen = asked;
    QString why;
    QCOMPARE(int(names.claimName(chosen, why)), decision);
    QCOMPARE(chosen, dir.filePath(name));
    // A reason is filled in exactly when the decision is Failed; renaming and skipping leave it
    // empty.
    QCOMPARE(why.isEmpty(), decision != int(OutputNames::Decision::Failed));
    // Nothing was written: the name is only claimed.
    if (there.isEmpty())
        QVERIFY(!QFileInfo::exists(asked));
}

QTEST_GUILESS_MAIN(TestOutputNames)
#include "tst_outputnames.moc"
