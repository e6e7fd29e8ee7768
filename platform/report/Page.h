#pragma once
// A generated page: its number and its drawing operations. Devices only draw
// these; tests read them to check texts and positions without pixels. The
// texts of a page share one buffer: no allocation per text, and a long report
// costs little more than its characters.
#include "platform/report/DrawOp.h"
#include "platform/report/ReportTypes.h"

#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace korva::report {

class DataPipeline;

// Where a detail band printed one row of its pipeline: the band's frame on
// the page, the pipeline and the row's position in its walk (0 for the
// first). A viewer hit-tests a click against these to tell its owner which
// row a drawn line came from; devices ignore them.
struct RowMark {
    RectMM frame;
    const DataPipeline* pipeline = nullptr;
    int row = 0;
};

class Page {
public:
    Page(int number, double widthMm, double heightMm) : number_(number), width_(widthMm), height_(heightMm) {}

    int Number() const { return number_; }
    double WidthMm() const { return width_; }
    double HeightMm() const { return height_; }
    const std::vector<DrawOp>& Ops() const { return ops_; }
    QString Text(const DrawOp& op) const { return TextView(op).toString(); }
    QStringView TextView(const DrawOp& op) const
    {
        return QStringView(texts_).mid(static_cast<qsizetype>(op.textStart), static_cast<qsizetype>(op.textLength));
    }

    void AddText(int font, const QString& text, const RectMM& frame, double textX, double baseline, bool clip,
                 QRgb color = 0xff000000);
    void AddLine(double x1, double y1, double x2, double y2, double penWidthMm, QRgb color = 0xff000000);
    void AddRect(const RectMM& frame, std::optional<QRgb> fill, std::optional<QRgb> outline, double penWidthMm);
    void AddImage(const RectMM& target, int image);
    void AddCheckBox(const RectMM& frame, bool checked);

    void AddRowMark(const RectMM& frame, const DataPipeline* pipeline, int row);
    const std::vector<RowMark>& RowMarks() const { return marks_; }
    // The mark under a point of the sheet (millimetres); of nested rows (a
    // subreport's inside its owner's) the innermost; nullptr for none.
    const RowMark* RowMarkAt(double xMm, double yMm) const;

    // Texts in the order they were laid out; the first text op equal to `text`.
    QStringList Texts() const;
    const DrawOp* FindText(const QString& text) const;
    std::vector<const DrawOp*> OpsOf(OpKind kind) const;

    std::size_t MemoryBytes() const;
    // Gives back the spare room of a finished page.
    void Seal();

private:
    int number_;
    double width_, height_;
    std::vector<DrawOp> ops_;
    QString texts_;
    std::vector<RowMark> marks_;
};

} // namespace korva::report
