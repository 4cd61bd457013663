#pragma once

#include "main/Globals.h"
#include "main/TForm1.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"

#include <QColor>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A program folder of its own (icons, language files), a fresh registry, the shared values
// reset and the modal questions scripted, for each test of a window of the program.
class ProgramFixture : public testing::Test
{
protected:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    ProgramFixture();
    ~ProgramFixture() override;

    std::string programFile(const std::string& name) const { return m_program.file(name); }
    const testing_support::TempDir& programDir() const { return m_program; }

    // A language file in the program folder, with carriage-return line ends.
    void writeLanguage(const std::string& fileName, const Entries& entries) const;
    // Every key the program looks up, each text the key itself with its language's tag:
    // "Cancel" gives "Cancel (tag)"; menu texts carry an access key: "&MFile (tag)".
    static Entries languageEntries(const std::string& tag);
    // A 16 x 16 bitmap of one colour in the icons folder.
    void writeIcon(const std::string& fileName, const QColor& colour) const;
    // Creates the settings key, as a normal (not first) run has it.
    static void createSettingsKey();

    std::unique_ptr<TForm1> createMainForm();

    ScriptedQuestions questions;

private:
    testing_support::TempDir m_program;
    testing_support::TempDir m_registry;
    testing_support::ScopedEnvironment m_registryVariable;
    std::string m_savedFolder;
};

// A category's links, one "address<separator>description" each, in list order.
std::vector<std::string> LinkLines(const TTovTreeNode* node, const std::string& separator = " ");
