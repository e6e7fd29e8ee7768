#include "data/ControlTexts.h"
#include "platform/core/Exception.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using korva::data::ControlTexts;

namespace {

TEST(ControlTexts, MissingFileIsNoErrorAndKeepsTheBuiltInTexts)
{
    ControlTexts t;
    const korva::test::TempFolder folder;
    EXPECT_FALSE(t.LoadFromFile(folder.File("korva-no-such-translations.ini")));
    EXPECT_EQ(t.Text("Hoje", "Today"), "Today");
}

TEST(ControlTexts, TheSecondLanguageSectionIsUsedAndHeldWithinThoseThere)
{
    const korva::test::TempFolder folder;
    const std::string path = folder.File("korva-traducao-test.ini");
    {
        std::ofstream out(path);
        out << "[English]\nHoje=Today\n[Portuguese]\nHoje=Hoje\nLimpar=Limpar\n[Spanish]\nHoje=Hoy\n";
    }
    ControlTexts t;
    ASSERT_TRUE(t.LoadFromFile(path));
    t.SelectLanguage(1);
    t.SetActive(true);
    EXPECT_EQ(t.SelectedSection(), "Portuguese");
    EXPECT_EQ(t.Text("Hoje", "Today"), "Hoje");
    EXPECT_EQ(t.Text("Cancelar", "Cancel"), "Cancel"); // not in the file

    {
        std::ofstream out(path);
        out << "[Portuguese]\nHoje=Hoje\n";
    }
    ControlTexts one;
    ASSERT_TRUE(one.LoadFromFile(path));
    one.SelectLanguage(1);
    EXPECT_EQ(one.SelectedSection(), "Portuguese");
}

TEST(ControlTexts, AFileThatCannotBeReadIsAnError)
{
    // A folder where the file should be cannot be read as one.
    const korva::test::TempFolder folder;
    const std::string path = folder.File("korva-traducao-dir.ini");
    std::filesystem::create_directories(path);
    ControlTexts t;
    EXPECT_THROW(t.LoadFromFile(path), korva::Exception);
}

} // namespace
