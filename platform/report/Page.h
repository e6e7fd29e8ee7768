#pragma once
// A generated page: its number and its drawing operations. Devices only draw
// these; tests read them to check texts and positions without pixels.
#include "platform/report/DrawOp.h"
#include "platform/report/ReportTypes.h"

#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace korva::report {

class Page {
public:
    Page(int number, double widthMm, double heightMm) : number_(number), width_(widthMm), height_(heightMm) {}

    int Number() const { return number_; }
    double WidthMm() const { return width_; }
    double HeightMm() const { return height_; }
    const std::vector<DrawOp>& Ops() const { return ops_; }

    void AddText(int font, const QString& text, const RectMM& frame, double textX, double baseline, bool clip,
                 QRgb color = 0xff000000);
    void AddLine(double x1, double y1, double x2, double y2, double penWidthMm, QRgb color = 0xff000000);
    void AddRect(const RectMM& frame, std::optional<QRgb> fill, std::optional<QRgb> outline, double penWidthMm);
    void AddImage(const RectMM& target, int image);
    void AddCheckBox(const RectMM& frame, bool checked);

    // Texts in the order they were laid out; the first text op equal to `text`.
    QStringList Texts() const;
    const DrawOp* FindText(const QString& text) const;
    std::vector<const DrawOp*> OpsOf(OpKind kind) const;

    std::size_t MemoryBytes() const;

private:
    int number_;
    double width_, height_;
    std::vector<DrawOp> ops_;
};

} // namespace korva::report
