#include "platform/report/TextBlock.h"

#include <algorithm>

namespace korva::report {

namespace {

// Breaks one over-long word at the last character that still fits.
void SplitWord(const PageResources& res, int font, QString word, double widthMm, QStringList& lines, QString& rest)
{
    while (res.TextWidthMm(font, word) > widthMm && word.size() > 1) {
        qsizetype n = 1;
        while (n < word.size() && res.TextWidthMm(font, word.left(n + 1)) <= widthMm)
            ++n;
        lines << word.left(n);
        word = word.mid(n);
    }
    rest = word;
}

} // namespace

QStringList TextBlock::Wrap(const PageResources& res, int font, const QString& text, double widthMm)
{
    QStringList lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    const QStringList paragraphs = normalized.split(QChar('\n'));
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        const QStringList words = para.split(QChar(' '));
        QString line;
        bool started = false;
        for (const QString& word : words) {
            const QString candidate = started ? line + QChar(' ') + word : word;
            if (!started || res.TextWidthMm(font, candidate) <= widthMm) {
                line = candidate;
                started = true;
                if (res.TextWidthMm(font, line) > widthMm && line == word)
                    SplitWord(res, font, word, widthMm, lines, line);
                continue;
            }
            lines << line;
            SplitWord(res, font, word, widthMm, lines, line);
        }
        lines << line;
    }
    // A text that ends with a line break has no extra empty line after it.
    if (lines.size() > 1 && lines.back().isEmpty() && normalized.endsWith(QChar('\n')))
        lines.removeLast();
    return lines;
}

QString TextBlock::Content(const LayoutContext& ctx) const
{
    if (!pipeline)
        return text;
    return QString::fromStdString(ctx.Value(pipeline, field).AsString());
}

double TextBlock::NeededHeight(const LayoutContext& ctx) const
{
    if (!stretch)
        return frame.height;
    const int f = ctx.resources.InternFont(font);
    const QStringList lines = Wrap(ctx.resources, f, Content(ctx), frame.width);
    return std::max(frame.height, static_cast<double>(lines.size()) * ctx.resources.LineHeightMm(f));
}

void TextBlock::Draw(LayoutContext& ctx, double x, double y) const
{
    const int f = ctx.resources.InternFont(font);
    const QStringList lines = Wrap(ctx.resources, f, Content(ctx), frame.width);
    const double lh = ctx.resources.LineHeightMm(f);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double top = y + static_cast<double>(i) * lh;
        if (!stretch && top + lh > y + frame.height + 1e-6)
            break;
        if (lines[i].isEmpty())
            continue;
        const double w = ctx.resources.TextWidthMm(f, lines[i]);
        double tx = x;
        if (align == Align::Right)
            tx = x + frame.width - w;
        else if (align == Align::Center)
            tx = x + (frame.width - w) / 2;
        ctx.page->AddText(f, lines[i], RectMM{x, top, frame.width, lh}, tx, top + ctx.resources.AscentMm(f),
                          w > frame.width + 1e-6, color);
    }
}

} // namespace korva::report
