#include "data/RotinasBanco.h"

#include "platform/ui/MessageDlg.h"

#include <QWidget>

namespace korva::data {

namespace {

bool recusa(const char* texto, QWidget* campo)
{
    ui::MessageDlg(QString::fromUtf8(texto), ui::MsgDlgType::Warning, ui::MsgDlgBtn::OK);
    if (campo)
        campo->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace

bool ValidaPeriodo(QWidget* campoInicio, QWidget* campoFim, TDateTime inicio, TDateTime fim)
{
    // Day 0 and every negative count (the empty date field's value) mean "not entered".
    if (inicio.value <= 0)
        return recusa("ATENÇÃO: É necessário informar a data inicial.", campoInicio);
    if (fim.value <= 0)
        return recusa("ATENÇÃO: É necessário informar a data final.", campoFim);
    if (fim < inicio)
        return recusa("ATENÇÃO: A data final deve ser maior ou igual a data inicial.", campoInicio);
    return true;
}

} // namespace korva::data
