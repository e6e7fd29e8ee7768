#pragma once
// The small pictures of the print framework's buttons, drawn in code so the
// module carries no image files.
#include <QPixmap>

namespace korva::print {

enum class Glyph {
    Preview, Print, Export, Send, Exit, FirstPage, PriorPage, NextPage, LastPage,
    Find, Details, Chart, Folder
};

// A square picture of the given side in pixels, transparent around the drawing.
QPixmap DrawGlyph(Glyph glyph, int size);

} // namespace korva::print
