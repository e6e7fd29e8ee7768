#include "data/ControlTexts.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using korva::data::ControlTexts;

namespace {

std::string tempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

TEST(ControlTexts, MissingFileIsNoErrorAndKeepsTheBuiltInTexts)
{
    ControlTexts t;
    EXPECT_FALSE(t.LoadFromFile(tempPath("korva-no-such-translations.ini")));
    EXPECT_EQ(t.Text("Hoje", "Today"), "Today");
}

TEST(ControlTexts, TheSecondLanguageSectionIsUsedAndHeldWithinThoseThere)
{
    const std::string path = tempPath("korva-traducao-test.ini");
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
    std::remove(path.c_str());
}

TEST(ControlTexts, AFileThatCannotBeReadIsAnError)
{
    // A folder where the file should be cannot be read as one.
    const std::string path = tempPath("korva-traducao-dir.ini");
    std::filesystem::create_directories(path);
    ControlTexts t;
    EXPECT_THROW(t.LoadFromFile(path), korva::Exception);
    std::filesystem::remove(path);
}

} // namespace
