#pragma once
// Several lines of text wrapped at word boundaries inside the frame's width;
// line breaks in the text start new lines and empty lines stay. When it
// stretches, its band grows to hold every line; otherwise lines below the
// frame are dropped. The text is fixed or read from a pipeline's field.
#include "platform/report/Element.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <string>

namespace korva::report {

class TextBlock : public Element {
public:
    TextBlock(const QString& text, const RectMM& frame, const FontSpec& font = {}) : Element(frame), font(font), text(text) {}
    TextBlock(DataPipeline* pipeline, std::string field, const RectMM& frame, const FontSpec& font = {})
        : Element(frame), font(font), pipeline(pipeline), field(std::move(field))
    {
    }

    FontSpec font;
    Align align = Align::Left;
    bool stretch = true;
    QRgb color = 0xff000000;
    QString text;                     // used when no pipeline is set
    DataPipeline* pipeline = nullptr;
    std::string field;

    double NeededHeight(const LayoutContext& ctx) const override;
    void Draw(LayoutContext& ctx, double x, double y) const override;

    // The lines `text` breaks into at `widthMm` with font `font` of `res`.
    static QStringList Wrap(const PageResources& res, int font, const QString& text, double widthMm);

private:
    QString Content(const LayoutContext& ctx) const;
};

} // namespace korva::report
