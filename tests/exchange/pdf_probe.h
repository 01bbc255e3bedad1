#pragma once

// Reads a written PDF back through poppler-utils, as a user's viewer would.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

struct TPdfWord {
    int Page = 0; // from 1
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    QString Text;
};

struct TPdfPageBox {
    double Width = 0;
    double Height = 0;
};

// Runs a tool and returns its standard output; a failing tool fails the test.
QString RunPdfTool(const QString &aProgram, const QStringList &aArguments);

QMap<QString, QString> PdfInfo(const QString &aFilename);
// The text of each page (pdftotext -layout), in page order.
QStringList PdfPageTexts(const QString &aFilename);
// Writes page aPage (from 1) as "<aPngBase>.png" at 60 dpi, for a person to look at.
void WritePagePicture(const QString &aPdf, int aPage, const QString &aPngBase);
// Every word with its box in points, top-left origin.
std::vector<TPdfWord> PdfWords(const QString &aFilename, std::vector<TPdfPageBox> *aPages = nullptr);
