#pragma once
// The small pictures of the print framework's buttons, drawn in code so the
// module carries no image files.
#include <QPixmap>
#include <QString>

namespace korva::ui {
class SpeedButton;
}

namespace korva::print {

enum class Glyph {
    Preview, Print, Export, Send, Exit, FirstPage, PriorPage, NextPage, LastPage,
    Find, Details, Chart, Folder
};

// A square picture of the given side in pixels, transparent around the drawing.
QPixmap DrawGlyph(Glyph glyph, int size);

// The look every toolbar button of the report and consult windows shares:
// flat, a 10-pixel picture over a bold navy 11-pixel caption.
void StyleToolbarButton(ui::SpeedButton& button, const char* name, const QString& caption, const QString& hint,
                        Glyph glyph);

} // namespace korva::print
