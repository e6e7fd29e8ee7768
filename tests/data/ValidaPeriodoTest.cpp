#include "data/RotinasBanco.h"
#include "platform/core/DateTime.h"
#include "tests/support/TestServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace korva;

TEST(ValidaPeriodo, WarnsOnceAndFocusesTheFieldAtFault)
{
    const double empty = -700000; // what an empty date field holds
    const double d = EncodeDate(2024, 1, 10).value;
    struct Case { double inicio, fim; bool ok; const char* message; int focus; };
    const Case cases[] = {
        {empty, empty, false, "ATENÇÃO: É necessário informar a data inicial.", 1},
        {0, d, false, "ATENÇÃO: É necessário informar a data inicial.", 1},
        {d, empty, false, "ATENÇÃO: É necessário informar a data final.", 2},
        {d, d - 1, false, "ATENÇÃO: A data final deve ser maior ou igual a data inicial.", 1},
        {d, d, true, nullptr, 0},
        {d, d + 30, true, nullptr, 0},
    };
    for (const auto& c : cases) {
        test::TestServices services;
        QWidget window;
        auto* inicio = new QLineEdit(&window);
        auto* fim = new QLineEdit(&window);
        auto* outro = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        outro->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(data::ValidaPeriodo(inicio, fim, TDateTime(c.inicio), TDateTime(c.fim)), c.ok);
        if (c.ok) {
            EXPECT_TRUE(services.messages->shown.empty());
            continue;
        }
        ASSERT_EQ(services.messages->shown.size(), 1u);
        EXPECT_EQ(services.messages->shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(services.messages->shown[0].type, ui::MsgDlgType::Warning);
        EXPECT_EQ(services.messages->shown[0].buttons, std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::OK});
        QWidget* expected = c.focus == 1 ? inicio : fim;
        EXPECT_EQ(window.focusWidget(), expected) << c.message;
    }
    // No fields given: only the warning.
    test::TestServices services;
    EXPECT_FALSE(data::ValidaPeriodo(nullptr, nullptr, TDateTime(0), TDateTime(0)));
    EXPECT_EQ(services.messages->shown.size(), 1u);
}
