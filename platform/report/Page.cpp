#include "platform/report/Page.h"

namespace korva::report {

namespace {
DrawOp Frame(OpKind kind, const RectMM& r)
{
    DrawOp op;
    op.kind = kind;
    op.a[0] = static_cast<float>(r.left);
    op.a[1] = static_cast<float>(r.top);
    op.a[2] = static_cast<float>(r.width);
    op.a[3] = static_cast<float>(r.height);
    return op;
}
} // namespace

void Page::AddText(int font, const QString& text, const RectMM& frame, double textX, double baseline, bool clip,
                   QRgb color)
{
    DrawOp op = Frame(OpKind::Text, frame);
    op.res = static_cast<std::uint16_t>(font);
    op.flags = clip ? DrawOp::Clip : 0;
    op.color = color;
    op.a[4] = static_cast<float>(textX);
    op.a[5] = static_cast<float>(baseline);
    op.textStart = static_cast<std::uint32_t>(texts_.size());
    op.textLength = static_cast<std::uint32_t>(text.size());
    texts_ += text;
    ops_.push_back(std::move(op));
}

void Page::AddLine(double x1, double y1, double x2, double y2, double penWidthMm, QRgb color)
{
    DrawOp op = Frame(OpKind::Line, RectMM{x1, y1, x2, y2});
    op.a[4] = static_cast<float>(penWidthMm);
    op.color = color;
    ops_.push_back(std::move(op));
}

void Page::AddRect(const RectMM& frame, std::optional<QRgb> fill, std::optional<QRgb> outline, double penWidthMm)
{
    DrawOp op = Frame(OpKind::Rect, frame);
    op.a[4] = static_cast<float>(penWidthMm);
    if (fill) {
        op.flags |= DrawOp::Fill;
        op.color = *fill;
    }
    if (outline) {
        op.flags |= DrawOp::Outline;
        op.color2 = *outline;
    }
    ops_.push_back(std::move(op));
}

void Page::AddImage(const RectMM& target, int image)
{
    DrawOp op = Frame(OpKind::Image, target);
    op.res = static_cast<std::uint16_t>(image);
    ops_.push_back(std::move(op));
}

void Page::AddCheckBox(const RectMM& frame, bool checked)
{
    DrawOp op = Frame(OpKind::CheckBox, frame);
    op.flags = checked ? DrawOp::Checked : 0;
    ops_.push_back(std::move(op));
}

void Page::AddRowMark(const RectMM& frame, const DataPipeline* pipeline, int row)
{
    marks_.push_back(RowMark{frame, pipeline, row});
}

const RowMark* Page::RowMarkAt(double xMm, double yMm) const
{
    // A row's band is marked once its elements, nested ones included, are
    // drawn: the innermost row under the point is the first one marked.
    for (const RowMark& m : marks_)
        if (xMm >= m.frame.left && xMm < m.frame.left + m.frame.width && yMm >= m.frame.top
            && yMm < m.frame.top + m.frame.height)
            return &m;
    return nullptr;
}

QStringList Page::Texts() const
{
    QStringList out;
    for (const DrawOp& op : ops_)
        if (op.kind == OpKind::Text)
            out << Text(op);
    return out;
}

const DrawOp* Page::FindText(const QString& text) const
{
    for (const DrawOp& op : ops_)
        if (op.kind == OpKind::Text && TextView(op) == text)
            return &op;
    return nullptr;
}

std::vector<const DrawOp*> Page::OpsOf(OpKind kind) const
{
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : ops_)
        if (op.kind == kind)
            out.push_back(&op);
    return out;
}

std::size_t Page::MemoryBytes() const
{
    return sizeof(*this) + ops_.capacity() * sizeof(DrawOp) + static_cast<std::size_t>(texts_.capacity()) * sizeof(QChar)
           + marks_.capacity() * sizeof(RowMark);
}

void Page::Seal()
{
    ops_.shrink_to_fit();
    texts_.squeeze();
    marks_.shrink_to_fit();
}

} // namespace korva::report
