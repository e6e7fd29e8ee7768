#pragma once
// The one way tests read a PDF back: its text as pdftotext -layout lays it
// out, pages separated by form feeds.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korva::test {

// On a failure the text says so, so that what a test looks for is not found.
inline QString PdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString("pdftotext failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace korva::test
