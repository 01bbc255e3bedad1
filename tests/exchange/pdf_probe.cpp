/*
 * Runs the poppler tools pdfinfo, pdftotext and pdftoppm as child processes and turns their output
 * into values tests can compare: document info, page texts, word boxes and page pictures.
 * RunPdfTool records a test failure when a tool does not finish or exits nonzero but still returns
 * what the tool printed, so the calling test goes on.
 */
#include "pdf_probe.h"

#include "child_process.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

QString RunPdfTool(const QString &aProgram, const QStringList &aArguments) {
    const ChildRun run = RunChild(aProgram, aArguments, 60000);
    EXPECT_TRUE(run.finished) << aProgram.toStdString();
    EXPECT_EQ(run.exitCode, 0) << aProgram.toStdString() << ": " << run.errors.toStdString();
    return QString::fromUtf8(run.output);
}

QMap<QString, QString> PdfInfo(const QString &aFilename) {
    QMap<QString, QString> info;
    const QString output = RunPdfTool(QStringLiteral("pdfinfo"), {aFilename});
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line is taken only when a colon stands after its first character; the value begins
        // after the first colon, so a date such as 14:05:09 keeps its own colons.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

QStringList PdfPageTexts(const QString &aFilename) {
    // Pages in pdftotext's output are separated by form feeds.
    QStringList pages =
        RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), aFilename, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed as well.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

void WritePagePicture(const QString &aPdf, int aPage, const QString &aPngBase) {
    const QString png = aPngBase + QStringLiteral(".png");
    // Removing an older picture first makes the existence check below prove that this run wrote
    // it.
    QFile::remove(png);
    const QString page = QString::number(aPage);
    // With -f and -l set to the same page and -singlefile, pdftoppm writes exactly one picture
    // named aPngBase plus ".png", without a page suffix.
    RunPdfTool(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                page, QStringLiteral("-l"), page, QStringLiteral("-singlefile"), aPdf, aPngBase});
    EXPECT_TRUE(QFileInfo::exists(png)) << png.toStdString();
}

std::vector<TPdfWord> PdfWords(const QString &aFilename, std::vector<TPdfPageBox> *aPages) {
    std::vector<TPdfWord> words;
    const QString xhtml =
        RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), aFilename, QStringLiteral("-")});
    QXmlStreamReader reader(xhtml);
    // Pages are counted from 1 as their elements appear, and each word takes the number of the
    // last page seen.
    int page = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == QLatin1String("page")) {
            ++page;
            if (aPages)
                aPages->push_back({attributes.value(QLatin1String("width")).toDouble(),
                                   attributes.value(QLatin1String("height")).toDouble()});
        } else if (reader.name() == QLatin1String("word")) {
            TPdfWord word;
            word.Page = page;
            word.XMin = attributes.value(QLatin1String("xMin")).toDouble();
            word.YMin = attributes.value(QLatin1String("yMin")).toDouble();
            word.XMax = attributes.value(QLatin1String("xMax")).toDouble();
            word.YMax = attributes.value(QLatin1String("yMax")).toDouble();
            // readElementText reads the word's text and moves the reader past its end tag.
            word.Text = reader.readElementText();
            words.push_back(word);
        }
    }
    // A parse error only fails the test; the words read up to that point are still returned.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return words;
}
